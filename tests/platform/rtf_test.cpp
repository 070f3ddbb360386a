// The RTF codec: what the rich-edit control, LibreOffice and broken files hold, and our own
// output read back unchanged.

#include "platform/rtf/rtf.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// A document as text: one line per paragraph with its alignment and list, then each run with
// its formats, so that two documents compare in one assertion with a readable difference.
QString describe(const QTextDocument& doc) {
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        QString line;
        // Only the horizontal bits are kept; centre is tested before right and justify, and
        // anything else, including plain left, shows as [L].
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        line += (a & Qt::AlignHCenter)   ? QStringLiteral("[C]")
                : (a & Qt::AlignRight)   ? QStringLiteral("[R]")
                : (a & Qt::AlignJustify) ? QStringLiteral("[J]")
                                         : QStringLiteral("[L]");
        // Every list style other than decimal shows as a bullet, so only these two kinds are told
        // apart.
        if (const QTextList* list = b.textList())
            line += list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("[1.]")
                                                                           : QStringLiteral("[•]");
        if (f.leftMargin() != 0)
            line += QStringLiteral("[li%1]").arg(qRound(f.leftMargin() * 15));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat c = it.fragment().charFormat();
            QString styles;
            // Any weight from DemiBold up counts as bold, so 600 and 700 both show as b.
            if (c.fontWeight() >= QFont::DemiBold)
                styles += u'b';
            if (c.fontItalic())
                styles += u'i';
            if (c.fontUnderline())
                styles += u'u';
            if (c.fontStrikeOut())
                styles += u's';
            QStringList marks;
            if (!styles.isEmpty())
                marks << styles;
            // Colours are listed only when a brush is set, so a run without a colour differs from
            // one explicitly coloured black.
            if (c.foreground().style() != Qt::NoBrush)
                marks << QStringLiteral("fg") + c.foreground().color().name();
            if (c.background().style() != Qt::NoBrush)
                marks << QStringLiteral("bg") + c.background().color().name();
            // What the reader sees: the run's own font, else the document's.
            const QStringList families = c.fontFamilies().toStringList();
            const QString family = families.isEmpty() ? doc.defaultFont().family() : families.first();
            const double size = c.hasProperty(QTextFormat::FontPointSize) ? c.fontPointSize()
                                                                          : doc.defaultFont().pointSizeF();
            // A run reads as "<family size marks>text", for example "<Arial 10 i>José", and runs
            // follow each other on the paragraph's line.
            line += QStringLiteral("<%1 %2%3>%4")
                        .arg(family)
                        .arg(size)
                        .arg(marks.isEmpty() ? QString() : u' ' + marks.join(u' '), it.fragment().text());
        }
        lines << line;
    }
    return lines.join(u'\n');
}

QString read(const QByteArray& rtf) {
    QTextDocument doc;
    rtf::read(rtf, doc);
    return describe(doc);
}

// As WordPad and the rich-edit control write it.
const QByteArray kRichEdit =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3082{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\froman\\fcharset0 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\qc\\b\\f0\\fs28 INFORME M\\'c9DICO\\b0\\fs20\\par\r\n"
    "\\pard Paciente: Nu\\'f1ez, \\i Jos\\'e9\\i0  \\cf1 urgente\\cf0  \\'80 50\\par\r\n"
    "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li360 "
    "Fiebre\\par\r\n"
    "{\\pntext\\f1\\'B7\\tab}\\ul Tos\\ulnone\\par\r\n"
    "\\pard\\qr\\f2\\highlight2 Firmado\\highlight0\\par\r\n"
    "}\r\n";

// Traced: \fs28 counts half-points and gives 14; \cf1 is the first colour table entry, red, as
// foreground; \highlight2 is the second, blue, as background; the \pntext groups hold the bullet,
// which becomes a list rather than text.
TEST(RtfRead, WhatTheRichEditControlWrites) {
    EXPECT_EQ(
        read(kRichEdit),
        QStringLiteral("[C]<Arial 14 b>INFORME MÉDICO\n"
                       "[L]<Arial 10>Paciente: Nuñez, <Arial 10 i>José<Arial 10> <Arial 10 fg#ff0000>urgente"
                       "<Arial 10> € 50\n"
                       "[L][•]<Arial 10>Fiebre\n"
                       "[L][•]<Arial 10 u>Tos\n"
                       "[R]<Times New Roman 10 bg#0000ff>Firmado"));
    // The plain text keeps neither formats nor list bullets.
    EXPECT_EQ(rtf::toPlainText(kRichEdit),
              QStringLiteral("INFORME MÉDICO\nPaciente: Nuñez, José urgente € 50\nFiebre\nTos\nFirmado"));
}

TEST(RtfRead, CodePagesAndUnicode) {
    const struct {
        const char* name;
        QByteArray rtf;
        const char* text;
    } cases[] = {
        {"unicode with fallback", "{\\rtf1\\ansi\\uc1 \\u7693?tefan \\u8364?}", "ḍtefan €"},
        {"two fallback characters", "{\\rtf1\\uc2 a\\u-3976\\'3f\\'3fb}",
         "a\xef\x81\xb8"
         "b"},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", "😀"},
        {"eastern european font",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial CE;}}\\f0 \\'8a\\'e8\\'f8}", "Ščř"},
        {"cyrillic document", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
        {"greek font", "{\\rtf1{\\fonttbl{\\f3\\fcharset161 Arial Greek;}}\\f3 \\'e1\\'e2}", "αβ"},
        {"escaped symbols", "{\\rtf1 a\\\\b\\{c\\}\\~d\\-e}",
         "a\\b{c}\xc2\xa0"
         "de"},
        {"raw eight-bit text", "{\\rtf1\\ansi ni\xf1o}", "niño"},
        {"text that is not rtf", "Texto plano\r\ncon ñ", "Texto plano\r\ncon ñ"},
        {"latin-1 text that is not rtf", "ni\xf1o", "niño"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        rtf::read(c.rtf, doc);
        // The document's plain text shows a no-break space as a blank.
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.text)
                                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                         .replace(QChar(0x00A0), u' '));
        // rtf::toPlainText returns the text unchanged: the no-break space and the \r\n stay as
        // they are.
        EXPECT_EQ(rtf::toPlainText(c.rtf), QString::fromUtf8(c.text));
    }
}

// Destinations such as the stylesheet, info, header, footer, pictures, objects and unknown \*
// groups are skipped; a field keeps only its \fldrslt; \bin4 skips four raw bytes, among them a }
// and a { that would otherwise change the group depth.
TEST(RtfRead, WhatIsNotTextIsLeftOut) {
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}}{\\info{\\title Secreto}{\\author X}}"
        "{\\header Cabecera\\par}{\\footer Pie\\par}"
        "Antes {\\pict\\wmetafile8\\picw10 0102030405060708}{\\object\\objemb{\\*\\objdata 0102}}"
        "{\\*\\unknowndest oculto}{\\*\\bkmkstart marca}despu\\'e9s "
        "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt enlace}} "
        "\\bin4 \x01\x02}\x7b fin\\par}";
    EXPECT_EQ(rtf::toPlainText(rtf), QStringLiteral("Antes después enlace  fin"));
}

TEST(RtfRead, TablesBecomeTabSeparatedRows) {
    // Each \cell ends a cell with a tab and \row ends the row, and the tab after a row's last cell
    // is dropped: "uno\tdos\n".
    const QByteArray rtf = "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl uno\\cell dos\\cell\\row"
                           "\\intbl tres\\cell cuatro\\cell\\row\\pard fin\\par}";
    EXPECT_EQ(rtf::toPlainText(rtf), QStringLiteral("uno\tdos\ntres\tcuatro\nfin"));
}

TEST(RtfRead, BrokenInputNeverFails) {
    const QByteArray cases[] = {
        "{\\rtf1 unbalanced {\\b bold",
        "{\\rtf1 too many}}} closings}",
        "{\\rtf1 truncated \\'4",
        "{\\rtf1 truncated \\",
        "{\\rtf1 \\u",
        "{\\rtf1 \\bin999999 short",
        QByteArray("{\\rtf1 noise \x00\x01\xff\xfe\x1b[0m", 20),
        "{\\rtf1\\fs-5\\cf99\\highlight-3\\f77 out of range}",
        "{\\rtf",
    };
    // Each input is read, turned into plain text and written again, and none of the three may
    // throw.
    for (const QByteArray& rtf : cases) {
        SCOPED_TRACE(rtf.toStdString());
        QTextDocument doc;
        EXPECT_NO_THROW(rtf::read(rtf, doc));
        EXPECT_NO_THROW(rtf::toPlainText(rtf));
        EXPECT_NO_THROW(rtf::write(doc));
    }
    // Groups still open at the end are closed and their text kept; a truncated \'4 keeps its lone
    // digit as text.
    EXPECT_EQ(rtf::toPlainText("{\\rtf1 unbalanced {\\b bold"), QStringLiteral("unbalanced bold"));
    EXPECT_EQ(rtf::toPlainText("{\\rtf1 truncated \\'4"), QStringLiteral("truncated 4"));
}

TEST(RtfRead, AClosingParagraphMarkAddsNoEmptyParagraph) {
    EXPECT_EQ(rtf::toPlainText("{\\rtf1 uno\\par dos\\par}"), QStringLiteral("uno\ndos"));
    EXPECT_EQ(rtf::toPlainText("{\\rtf1 uno\\par dos}"), QStringLiteral("uno\ndos"));
    // Only the final \par is absorbed: two in a row still leave one empty paragraph, hence "uno\n"
    // and two blocks.
    EXPECT_EQ(rtf::toPlainText("{\\rtf1 uno\\par\\par}"), QStringLiteral("uno\n"));
    QTextDocument doc;
    rtf::read("{\\rtf1 uno\\par\\par}", doc);
    EXPECT_EQ(doc.blockCount(), 2);
}

// A document with every format the program's rich text uses.
void fill(QTextDocument& doc) {
    // With Arial 10 as the default font, runs that set no family or size show as Arial 10 in
    // describe.
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor c(&doc);
    QTextCharFormat title;
    title.setFontWeight(QFont::Bold);
    title.setFontPointSize(14);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    c.insertText(QStringLiteral("Informe de la visita nº 7"), title);
    // An empty character format for the new paragraph, so it does not inherit the bold 14-point
    // title.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextCharFormat plain;
    // Braces, backslashes, a tab, € and characters outside code page 1252, up to one outside the
    // BMP, all need escapes in RTF.
    c.insertText(QStringLiteral("Señora García: {llaves} y \\barras\\, tabulador\taquí, € y Ștefan 😀 "),
                 plain);
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    red.setFontItalic(true);
    c.insertText(QStringLiteral("en rojo"), red);
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 255, 0));
    marked.setFontUnderline(true);
    marked.setFontStrikeOut(true);
    marked.setFontFamilies({QStringLiteral("Courier New")});
    c.insertText(QStringLiteral(" subrayado"), marked);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // Two breaks in a row leave an empty paragraph between the two texts.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("Después de una línea vacía"), plain);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.insertBlock();
    // createList puts the new paragraph in a bullet list, and the plain insertBlock after it keeps
    // the next paragraph in the same list.
    c.createList(bullets);
    c.insertText(QStringLiteral("primera"));
    c.insertBlock();
    c.insertText(QStringLiteral("segunda"));
    QTextBlockFormat indented;
    indented.setLeftMargin(24);
    indented.setAlignment(Qt::AlignJustify);
    // Passing a new block format, unlike the plain insertBlock used for list items, starts this
    // justified, indented paragraph with a format of its own.
    c.insertBlock(indented);
    // U+2028 is a line break inside the paragraph, not a new paragraph.
    c.insertText(QStringLiteral("Tratamiento:\x2028"
                                "cada 8 horas"));
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    c.insertBlock(QTextBlockFormat());
    c.createList(numbers);
    c.insertText(QStringLiteral("uno"));
    c.insertBlock();
    c.insertText(QStringLiteral("dos"));
}

TEST(RtfWrite, ReadingOurOutputGivesTheSameDocument) {
    QTextDocument original;
    fill(original);
    const QByteArray first = rtf::write(original);
    // No 0xC3 byte means no UTF-8 lead byte for Latin letters such as ñ or é got through
    // unescaped.
    EXPECT_TRUE(first.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    EXPECT_FALSE(first.contains("\xc3")) << "the output is 7-bit: escapes for everything else";
    QTextDocument back;
    rtf::read(first, back);
    // describe compares formats run by run; the block count separately catches paragraphs added or
    // lost at the ends.
    EXPECT_EQ(describe(back), describe(original));
    EXPECT_EQ(back.blockCount(), original.blockCount()) << "no paragraph gained or lost";
}

TEST(RtfWrite, TenSaveCyclesLeaveTheBytesAsTheFirst) {
    QTextDocument doc;
    fill(doc);
    QByteArray bytes = rtf::write(doc);
    const QByteArray first = bytes;
    // The first write must already be stable; the ten cycles below then check that nothing drifts
    // over repeated saves.
    EXPECT_EQ(QString::fromLatin1(first), QString::fromLatin1([&] {
                  QTextDocument again;
                  rtf::read(first, again);
                  return rtf::write(again);
              }()));
    for (int cycle = 0; cycle < 10; ++cycle) {
        QTextDocument again;
        rtf::read(bytes, again);
        bytes = rtf::write(again);
        ASSERT_EQ(bytes, first) << "cycle " << cycle;
    }
    // The same holds for what the rich-edit control wrote.
    QTextDocument fromControl;
    // The control's bytes are not ours, so only our own write of that document must be stable and
    // keep its formats.
    rtf::read(kRichEdit, fromControl);
    const QByteArray ours = rtf::write(fromControl);
    QTextDocument again;
    rtf::read(ours, again);
    EXPECT_EQ(rtf::write(again), ours);
    EXPECT_EQ(describe(again), describe(fromControl));
}

TEST(RtfWrite, AnEmptyDocument) {
    QTextDocument empty;
    QTextDocument back;
    rtf::read(rtf::write(empty), back);
    EXPECT_TRUE(back.isEmpty());
    // A QTextDocument always has at least one block, so an empty document comes back with exactly
    // one, empty.
    EXPECT_EQ(back.blockCount(), 1);
}

// LibreOffice, when installed, as the other program that reads and writes these texts.
class RtfLibreOffice : public ::testing::Test {
protected:
    // The test is skipped, not failed, when soffice is not on the search path.
    void SetUp() override {
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed";
    }
    // Writes the input as entrada.<from>, converts it into a fresh folder, waits up to 120
    // seconds, and reads the result named by the part of <to> before the first ':', e.g. "txt:Text
    // (encoded):UTF8" gives entrada.txt; if the conversion fails, nothing can be read and the
    // result is empty.
    QByteArray convert(const QByteArray& input, const QString& from, const QString& to) {
        const QString source = folder.filePath(QStringLiteral("entrada.") + from);
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write(input);
        f.close();
        QTemporaryDir out;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME points at the temporary folder, so LibreOffice keeps its user profile there during
        // the run.
        env.insert(QStringLiteral("HOME"), folder.path());
        p.setProcessEnvironment(env);
        p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), to,
                          QStringLiteral("--outdir"), out.path(), source});
        p.waitForFinished(120000);
        QFile result(out.filePath(QStringLiteral("entrada.") + to.section(u':', 0, 0)));
        result.open(QIODevice::ReadOnly);
        return result.readAll();
    }

    QString soffice;
    QTemporaryDir folder;
};

TEST_F(RtfLibreOffice, ReadsOurOutputAsTheSameText) {
    QTextDocument doc;
    fill(doc);
    const QByteArray text =
        convert(rtf::write(doc), QStringLiteral("rtf"), QStringLiteral("txt:Text (encoded):UTF8"));
    ASSERT_FALSE(text.isEmpty());
    QString got = QString::fromUtf8(text);
    // The byte-order mark and Windows line ends are removed before looking for the lines.
    got.remove(QChar(0xFEFF)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // LibreOffice writes list items with their bullet or number; the words are the same.
    for (const QString& paragraph : doc.toPlainText().split(u'\n'))
        for (const QString& line : paragraph.split(QChar(0x2028)))
            EXPECT_TRUE(got.contains(line)) << line.toStdString() << " in:\n" << got.toStdString();
}

TEST_F(RtfLibreOffice, WhatLibreOfficeWritesReadsBackWithItsFormats) {
    QTextDocument doc;
    fill(doc);
    const QByteArray saved = convert(rtf::write(doc), QStringLiteral("rtf"), QStringLiteral("rtf"));
    ASSERT_TRUE(rtf::isRtf(saved));
    QTextDocument back;
    rtf::read(saved, back);
    // Paragraph and line breaks are removed on both sides before comparing, so only the words and
    // their order have to survive the trip through LibreOffice.
    EXPECT_EQ(back.toPlainText().remove(QChar(0x2028)).remove(u'\n'),
              doc.toPlainText().remove(QChar(0x2028)).remove(u'\n'));
    // The formats of the first paragraphs: centred bold title, the red italics, the highlight.
    const QString described = describe(back);
    EXPECT_TRUE(described.startsWith(QStringLiteral("[C]<Arial 14 b>Informe de la visita nº 7")))
        << described.toStdString();
    // c80000 is the red (200, 0, 0) that fill gives the italic run.
    EXPECT_TRUE(described.contains(QStringLiteral(" i fg#c80000>en rojo"))) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("<Courier New 10 us bg#ffff00> subrayado")))
        << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("[•]<Arial 10>primera"))) << described.toStdString();
}

} // namespace
