#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <string_view>
#include <vector>

namespace pv::rtf {

// Character formatting in effect, as RTF states it.
struct CharState {
    int font = -1;       // index into the font table; -1: the default font
    int halfPoints = 24; // \fs
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;     // \cf: index into the colour table; 0: automatic
    int highlight = 0; // \highlight or \cb
    bool operator==(const CharState&) const = default;
};

enum class ListKind { None, Bullet, Number };

// Paragraph formatting in effect.
struct ParaState {
    enum Align { Left, Center, Right, Justify };
    Align align = Left;
    int leftIndent = 0; // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    ListKind list = ListKind::None;
};

struct FontEntry {
    int number = 0;
    QString name;
    int codepage = 1252;
};

// Receives the content of an RTF document as the parser reads it.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void text(const QString& text, const CharState& format) = 0;
    // The end of a paragraph (\par, a table row, a page or section break).
    virtual void paragraphEnd(const ParaState& format) = 0;
    // The end of the document; the last paragraph may not have been ended.
    virtual void documentEnd(const ParaState& format) = 0;
};

// Reads RTF as the Windows rich-edit control, WordPad, Word and LibreOffice write it: groups
// (tolerating unbalanced braces), \'hh escapes in the code pages 1250-1257, \uN with \ucN,
// \bin, the font and colour tables, character and paragraph formats, old-style (\pn) and
// list-table bullets and numbering, fields (their result), tables flattened to tab-separated
// rows; unknown and \* destinations, style sheets, document information, pictures, objects,
// headers and footers are skipped.
class Parser {
public:
    Parser(const QByteArray& data, Sink& sink);
    void run();

    const std::vector<FontEntry>& fonts() const { return fonts_; }
    const std::vector<QColor>& colors() const { return colors_; }
    // The font table entry for a font number (the default font for -1); nullptr when unknown.
    const FontEntry* font(int number) const;

private:
    enum class Destination { Normal, Skip, FontTable, ColorTable, ListProperties, ListText };
    struct State {
        CharState chars;
        ParaState para;
        Destination destination = Destination::Normal;
        int unicodeSkip = 1; // \uc
    };

    void controlWord(std::string_view name, bool hasParam, int param);
    void controlSymbol(char symbol);
    void byte(unsigned char b);
    void emit(QChar c);
    void flush();
    void closeGroup();
    int codepage() const;

    const QByteArray& data_;
    Sink& sink_;
    qsizetype pos_ = 0;
    std::vector<State> stack_;
    State state_;
    bool starPending_ = false;
    int pendingSkip_ = 0; // fallback characters to skip after \u
    int defaultFont_ = 0;
    int ansiCodepage_ = 1252;
    std::vector<FontEntry> fonts_;
    std::vector<QColor> colors_;
    QString text_; // text of the current run, not yet given to the sink
    CharState textFormat_;
    QString fontName_; // while reading the font table
    FontEntry fontEntry_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;
    QString listText_; // the rendered bullet or number of a paragraph (\pntext, \listtext)
    bool pendingCell_ = false;
};

} // namespace pv::rtf
