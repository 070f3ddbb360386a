/*
 * Turns RTF bytes into a stream of sink calls: runs of text with their character format, paragraph
 * ends with their paragraph format, and one document end. run() walks the bytes once, saving the
 * group state on each '{' and restoring it on '}'. It hands control words to controlWord, which
 * looks each up in a static table and then switches the destination, fills the font or colour
 * table, or changes the running character and paragraph state. Text bytes go through byte()
 * (fallback skipping, code-page decoding) into emit(), which routes each character by destination
 * and gathers Normal text into a run that flush() passes on when the format changes or a paragraph
 * ends. The parser keeps the font and colour tables so the sink can query them while reading.
 */
#include "platform/rtf/rtfparser.h"

#include "platform/codec/windowscodepages.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace pv::rtf {

namespace {

// What a control word means to the reader. Words are looked up once, in a table, since a
// document is mostly control words (calculated fields read thousands of documents).
enum class Word : std::uint8_t {
    // The meaning of any word not in the table; controlWord ignores it, though run() has still
    // consumed its parameter and delimiter.
    Unknown,
    Bin,
    FontTable,
    ColorTable,
    ListText,
    ListProperties,
    SkippedDestination, // holds nothing of the text: its group is passed over whole
    Font,
    FontCharset,
    FontCodepage,
    Unicode,
    Red,
    Green,
    Blue,
    DefaultFont,
    AnsiCodepage,
    UnicodeSkip,
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Color,
    Highlight,
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    BulletLevel,
    NumberStyle,
    ListLevel,
    ListOverride,
    ParagraphEnd,
    Cell,
    Special, // a character: \tab, \emdash, ...
};

// One entry of the word table; character is only used for Word::Special and stays 0 otherwise.
struct WordMeaning {
    Word word = Word::Unknown;
    char16_t character = 0; // for Word::Special
};

// Built once, on first call, by a static initializer; the keys are views of string literals, so
// they stay valid for the life of the program.
const std::unordered_map<std::string_view, WordMeaning>& wordTable() {
    static const std::unordered_map<std::string_view, WordMeaning> table = [] {
        std::unordered_map<std::string_view, WordMeaning> t;
        // Destinations that hold no text of the document: their control word switches the group to
        // Skip, so everything up to the group's closing brace is ignored.
        for (const char* name : {"stylesheet",   "info",
                                 "pict",         "object",
                                 "header",       "headerl",
                                 "headerr",      "headerf",
                                 "footer",       "footerl",
                                 "footerr",      "footerf",
                                 "listtable",    "listoverridetable",
                                 "revtbl",       "rsidtbl",
                                 "generator",    "xmlnstbl",
                                 "themedata",    "colorschememapping",
                                 "datastore",    "latentstyles",
                                 "filetbl",      "pgdsctbl",
                                 "fldinst",      "bkmkstart",
                                 "bkmkend",      "shp",
                                 "shpinst",      "nonshppict",
                                 "do",           "atnid",
                                 "annotation",   "footnote",
                                 "xe",           "tc",
                                 "txe",          "mmathPr",
                                 "private",      "userprops",
                                 "docvar",       "template",
                                 "operator",     "title",
                                 "subject",      "author",
                                 "keywords",     "comment",
                                 "doccomm",      "company",
                                 "ftnsep",       "ftnsepc",
                                 "aftnsep",      "aftnsepc",
                                 "wgrffmtfilter"})
            t[name] = {Word::SkippedDestination};
        // Words with a fixed meaning; several spellings share one, e.g. every underline style sets
        // plain underline, and \row, \page and \sect each end a paragraph as \par does.
        const std::pair<const char*, Word> words[] = {
            {"bin", Word::Bin},
            {"fonttbl", Word::FontTable},
            {"colortbl", Word::ColorTable},
            {"pntext", Word::ListText},
            {"listtext", Word::ListText},
            {"pn", Word::ListProperties},
            {"f", Word::Font},
            {"fcharset", Word::FontCharset},
            {"cpg", Word::FontCodepage},
            {"u", Word::Unicode},
            {"red", Word::Red},
            {"green", Word::Green},
            {"blue", Word::Blue},
            {"deff", Word::DefaultFont},
            {"ansicpg", Word::AnsiCodepage},
            {"uc", Word::UnicodeSkip},
            {"plain", Word::Plain},
            {"b", Word::Bold},
            {"i", Word::Italic},
            {"ul", Word::Underline},
            {"uld", Word::Underline},
            {"uldb", Word::Underline},
            {"ulw", Word::Underline},
            {"uldash", Word::Underline},
            {"ulth", Word::Underline},
            {"ulwave", Word::Underline},
            {"ulnone", Word::UnderlineNone},
            {"strike", Word::Strike},
            {"striked", Word::Strike},
            {"fs", Word::FontSize},
            {"cf", Word::Color},
            {"highlight", Word::Highlight},
            {"cb", Word::Highlight},
            {"pard", Word::Pard},
            {"ql", Word::AlignLeft},
            {"qc", Word::AlignCenter},
            {"qr", Word::AlignRight},
            {"qj", Word::AlignJustify},
            {"li", Word::LeftIndent},
            {"ri", Word::RightIndent},
            {"fi", Word::FirstIndent},
            {"sb", Word::SpaceBefore},
            {"sa", Word::SpaceAfter},
            {"pnlvlblt", Word::BulletLevel},
            {"pnlvlbody", Word::NumberStyle},
            {"pndec", Word::NumberStyle},
            {"pnucltr", Word::NumberStyle},
            {"pnlcltr", Word::NumberStyle},
            {"pnucrm", Word::NumberStyle},
            {"pnlcrm", Word::NumberStyle},
            {"pnlvl", Word::ListLevel},
            {"ls", Word::ListOverride},
            {"par", Word::ParagraphEnd},
            {"row", Word::ParagraphEnd},
            {"nestrow", Word::ParagraphEnd},
            {"page", Word::ParagraphEnd},
            {"sect", Word::ParagraphEnd},
            {"cell", Word::Cell},
            {"nestcell", Word::Cell},
        };
        for (const auto& [name, word] : words)
            t[name] = {word};
        // Control words that stand for one character, passed to emit like any text character.
        const std::pair<const char*, char16_t> specials[] = {
            {"line", 0x2028},      {"tab", u'\t'},      {"emdash", 0x2014},  {"endash", 0x2013},
            {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C},
            {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
        };
        for (const auto& [name, character] : specials)
            t[name] = {Word::Special, character};
        return t;
    }();
    return table;
}

// Unknown words get a default WordMeaning, i.e. Word::Unknown.
WordMeaning meaningOf(std::string_view word) {
    const auto found = wordTable().find(word);
    return found == wordTable().end() ? WordMeaning{} : found->second;
}

// Value of one hexadecimal digit in either case, or -1 so the caller can reject a broken \'hh
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A byte that is text as it stands: printable ASCII other than the RTF markup characters.
bool isPlainAscii(char c) {
    return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Keeps references only, so the data and the sink must outlive the parser; pos_ is not reset, so a
// second run() reads no more input.
Parser::Parser(const QByteArray& data, Sink& sink) : data_(data), sink_(sink) {}

// A linear search in reading order; a negative number stands for the \deff font, so with \deff0,
// font(-1) finds the entry numbered 0.
const FontEntry* Parser::font(int number) const {
    const int wanted = number < 0 ? defaultFont_ : number;
    for (const FontEntry& f : fonts_)
        if (f.number == wanted)
            return &f;
    return nullptr;
}

// Code page for bytes of the current font: the font's own when its table entry gave one, otherwise
// the \ansicpg one (1252 unless set). A \fcharset of 0 or 1 stores 0 and so falls back.
int Parser::codepage() const {
    const FontEntry* f = font(state_.chars.font);
    return f && f->codepage != 0 ? f->codepage : ansiCodepage_;
}

void Parser::run() {
    const qsizetype size = data_.size();
    while (pos_ < size) {
        const char c = data_[pos_];
        if (c == '{') {
            // '{' saves the whole state so the matching '}' can undo every format and destination
            // change made inside the group.
            stack_.push_back(state_);
            // \* applies only to a control word that follows it in the same group.
            starPending_ = false;
            ++pos_;
        } else if (c == '}') {
            closeGroup();
            ++pos_;
        } else if (c == '\\') {
            ++pos_;
            // A lone backslash at the end has nothing to escape and ends the input.
            if (pos_ >= size)
                break;
            const char d = data_[pos_];
            if (isLetter(d)) {
                const qsizetype start = pos_;
                while (pos_ < size && isLetter(data_[pos_]) && pos_ - start < 32)
                    ++pos_;
                const std::string_view word(data_.constData() + start, pos_ - start);
                bool negative = false;
                // A '-' counts as a sign only when a digit follows, so \li-360 gives -360.
                if (pos_ < size && data_[pos_] == '-' && pos_ + 1 < size && isDigit(data_[pos_ + 1])) {
                    negative = true;
                    ++pos_;
                }
                bool hasParam = false;
                qint64 param = 0;
                while (pos_ < size && isDigit(data_[pos_])) {
                    hasParam = true;
                    // Digits stop adding once the value reaches 100000000, so at most nine count
                    // and the int cast below cannot overflow; a twelve-digit parameter keeps its
                    // first nine digits.
                    if (param < 100000000)
                        param = param * 10 + (data_[pos_] - '0');
                    ++pos_;
                }
                // One space is the word's delimiter and belongs to it, not to the text; a second
                // space is text.
                if (pos_ < size && data_[pos_] == ' ')
                    ++pos_;
                controlWord(word, hasParam, static_cast<int>(negative ? -param : param));
            } else if (d == '\'') {
                // Two hex digits give one byte, e.g. \'e9 is 14 * 16 + 9 = 233, which byte() then
                // decodes through the current code page.
                const int high = pos_ + 1 < size ? hexValue(data_[pos_ + 1]) : -1;
                const int low = pos_ + 2 < size ? hexValue(data_[pos_ + 2]) : -1;
                if (high >= 0 && low >= 0) {
                    byte(static_cast<unsigned char>(high * 16 + low));
                    pos_ += 3;
                } else {
                    ++pos_; // a broken escape is dropped
                }
            } else if (d == '\r' || d == '\n') {
                controlWord("par", false, 0); // an escaped line break is a paragraph mark
                ++pos_;
            } else {
                controlSymbol(d);
                ++pos_;
            }
        } else if (c == '\r' || c == '\n') {
            // Raw line breaks only lay out the RTF source and are not text.
            ++pos_;
        } else {
            // Most of a document is plain text: after its first byte has gone through the usual
            // path, a run of printable ASCII in the same state joins the text in one step.
            byte(static_cast<unsigned char>(c));
            ++pos_;
            if (state_.destination == Destination::Normal && pendingSkip_ == 0 && !text_.isEmpty()) {
                qsizetype end = pos_;
                while (end < size && isPlainAscii(data_[end]))
                    ++end;
                if (end > pos_) {
                    text_.append(QLatin1StringView(data_.constData() + pos_, end - pos_));
                    pos_ = end;
                }
            }
        }
    }
    // Text still gathered goes out before the document end, which gets the paragraph format in
    // effect where the input stops.
    flush();
    sink_.documentEnd(state_.para);
}

// Restores the state saved at the matching '{', then finishes whatever the closed group was
// collecting, judged by the closed and the restored destinations.
void Parser::closeGroup() {
    if (stack_.empty())
        return; // an extra closing brace is ignored
    const State closing = state_;
    state_ = stack_.back();
    stack_.pop_back();
    starPending_ = false;
    switch (closing.destination) {
    case Destination::FontTable:
        // An entry ended by ';' has already been added and fontName_ cleared, e.g. {\f1 Name;}; a
        // name left without ';' when its group closes inside the table is added here.
        if (state_.destination == Destination::FontTable && !fontName_.trimmed().isEmpty()) {
            fontEntry_.name = fontName_.trimmed();
            fonts_.push_back(fontEntry_);
            fontName_.clear();
        }
        break;
    case Destination::ListProperties:
        // The list kind of a \*\pn group would be lost with its state, so it is carried out to the
        // paragraph it describes.
        if (state_.destination != Destination::ListProperties && closing.para.list != ListKind::None)
            state_.para.list = closing.para.list;
        break;
    case Destination::ListText:
        // The rendered marker decides the list kind only when no list word has already done so:
        // any digit, as in "1.", means numbering, and any other non-blank marker means bullets.
        if (state_.destination == Destination::Normal && state_.para.list == ListKind::None &&
            !listText_.trimmed().isEmpty()) {
            bool digit = false;
            for (QChar ch : listText_)
                digit = digit || ch.isDigit();
            state_.para.list = digit ? ListKind::Number : ListKind::Bullet;
        }
        listText_.clear();
        break;
    default:
        break;
    }
}

// Handles a backslash followed by a single non-letter.
void Parser::controlSymbol(char symbol) {
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Escaped markup characters are literal text.
        emit(QChar(QLatin1Char(symbol)));
        break;
    // \~ and \_ become their Unicode non-breaking forms.
    case '~':
        emit(QChar(0x00A0));
        break;
    case '_':
        emit(QChar(0x2011));
        break;
    case '*':
        // Marks the next control word as an optional destination; see controlWord.
        starPending_ = true;
        break;
    default:
        break; // \- (optional hyphen), \: and the like leave no text
    }
}

// Handles one control word in a fixed order: \bin, then a pending \*, the Skip test, destination
// words, the font and colour tables, and last the formats and characters of the text.
void Parser::controlWord(std::string_view name, bool hasParam, int param) {
    const WordMeaning meaning = meaningOf(name);
    const Word word = meaning.word;
    if (word == Word::Bin) {
        // Binary data of that many bytes follows: passed over whatever the destination.
        if (hasParam && param > 0)
            pos_ = std::min<qsizetype>(data_.size(), pos_ + param);
        return;
    }
    // After \*, the word's group is read only for \pn (for its list kind); any other word has its
    // whole group skipped and has no effect of its own.
    if (starPending_) {
        starPending_ = false;
        state_.destination = word == Word::ListProperties ? Destination::ListProperties : Destination::Skip;
        return;
    }
    // Inside a skipped group every word is ignored, destination words and \par included.
    if (state_.destination == Destination::Skip)
        return;
    // A toggle with no parameter or a non-zero one switches on: \b and \b1 set bold, \b0 clears
    // it.
    const bool on = !hasParam || param != 0;
    const auto unicodeChar = [param] {
        return QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param));
    };

    // Destinations.
    switch (word) {
    // Starting a table clears what a previous table of the same kind collected.
    case Word::FontTable:
        state_.destination = Destination::FontTable;
        fontName_.clear();
        fontEntry_ = {};
        return;
    case Word::ColorTable:
        state_.destination = Destination::ColorTable;
        colors_.clear();
        colorSet_ = false;
        return;
    case Word::ListText:
        state_.destination = Destination::ListText;
        listText_.clear();
        return;
    case Word::ListProperties:
        state_.destination = Destination::ListProperties;
        return;
    case Word::SkippedDestination:
        state_.destination = Destination::Skip;
        return;
    default:
        break;
    }

    // Tables of the header.
    if (state_.destination == Destination::FontTable) {
        // Each \fN starts a new entry; its name gathers from the text up to ';'.
        if (word == Word::Font) {
            fontEntry_ = {};
            fontEntry_.number = param;
            fontName_.clear();
        } else if (word == Word::FontCharset) {
            // A charset of 0 or 1 stores 0 so that codepage() uses the document's \ansicpg; other
            // charsets map through pageOfCharset.
            fontEntry_.codepage = (param == 0 || param == 1) ? 0 : codepage::pageOfCharset(param);
        } else if (word == Word::FontCodepage && codepage::isSupported(param)) {
            fontEntry_.codepage = param;
        } else if (word == Word::Unicode) {
            fontName_ += unicodeChar();
            pendingSkip_ = state_.unicodeSkip;
        }
        return;
    }
    if (state_.destination == Destination::ColorTable) {
        if (word == Word::Red || word == Word::Green || word == Word::Blue) {
            (word == Word::Red ? red_ : word == Word::Green ? green_ : blue_) = std::clamp(param, 0, 255);
            colorSet_ = true;
        }
        return;
    }

    // References into state_, so the changes below last until the current group closes.
    CharState& ch = state_.chars;
    ParaState& para = state_.para;
    switch (word) {
    // Document settings.
    case Word::DefaultFont:
        defaultFont_ = param;
        break;
    case Word::AnsiCodepage:
        if (codepage::isSupported(param))
            ansiCodepage_ = param;
        break;
    case Word::UnicodeSkip:
        state_.unicodeSkip = std::max(0, param);
        break;
    case Word::Unicode:
        emit(unicodeChar());
        pendingSkip_ = state_.unicodeSkip;
        break;
    // Characters.
    case Word::Plain:
        // \plain resets every character format, font and size included, to the defaults.
        ch = CharState{};
        break;
    case Word::Bold:
        ch.bold = on;
        break;
    case Word::Italic:
        ch.italic = on;
        break;
    case Word::Underline:
        ch.underline = on;
        break;
    case Word::UnderlineNone:
        ch.underline = false;
        break;
    case Word::Strike:
        ch.strike = on;
        break;
    case Word::Font:
        ch.font = param;
        break;
    case Word::FontSize:
        // \fs0 keeps the current size; sizes are half-points, e.g. \fs24 is 12 pt.
        if (param > 0)
            ch.halfPoints = param;
        break;
    case Word::Color:
        // Negative indices become 0, automatic.
        ch.color = std::max(0, param);
        break;
    case Word::Highlight:
        ch.highlight = std::max(0, param);
        break;
    // Paragraphs.
    case Word::Pard:
        // \pard resets every paragraph format, the list kind included.
        para = ParaState{};
        break;
    case Word::AlignLeft:
        para.align = ParaState::Left;
        break;
    case Word::AlignCenter:
        para.align = ParaState::Center;
        break;
    case Word::AlignRight:
        para.align = ParaState::Right;
        break;
    case Word::AlignJustify:
        para.align = ParaState::Justify;
        break;
    case Word::LeftIndent:
        para.leftIndent = param;
        break;
    case Word::RightIndent:
        para.rightIndent = param;
        break;
    case Word::FirstIndent:
        para.firstIndent = param;
        break;
    case Word::SpaceBefore:
        para.spaceBefore = param;
        break;
    case Word::SpaceAfter:
        para.spaceAfter = param;
        break;
    case Word::BulletLevel:
        para.list = ListKind::Bullet;
        break;
    case Word::NumberStyle:
        para.list = ListKind::Number;
        break;
    case Word::ListLevel:
        // A \pnlvlN level counts as numbering unless bullets were already stated.
        if (para.list != ListKind::Bullet)
            para.list = ListKind::Number;
        break;
    case Word::ListOverride:
        // A list override with no kind stated yet is taken as bullets.
        if (para.list == ListKind::None)
            para.list = ListKind::Bullet;
        break;
    case Word::ParagraphEnd:
        // Besides Normal, only ListText and ListProperties reach here, and a \par inside them does
        // not end the paragraph.
        if (state_.destination == Destination::Normal) {
            flush();
            // A \cell right before a paragraph end leaves no trailing tab.
            pendingCell_ = false;
            sink_.paragraphEnd(para);
        }
        break;
    case Word::Cell:
        // The tab for a cell is added only before the next text, so the cells of a row come out
        // tab-separated.
        pendingCell_ = true;
        break;
    case Word::Special:
        emit(QChar(meaning.character));
        break;
    default:
        break; // words the reader has no use for
    }
}

void Parser::byte(unsigned char b) {
    if (state_.destination == Destination::Skip)
        return;
    if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
    }
    // A literal tab byte is kept; other control bytes are dropped.
    if (b == '\t') {
        emit(QChar(u'\t'));
        return;
    }
    if (b < 0x20)
        return; // control bytes are not text
    if (b < 0x80)
        emit(QChar(QLatin1Char(static_cast<char>(b))));
    else
        emit(QChar(codepage::decodeByte(b, codepage())));
}

// Routes one character by destination: table text fills the font or colour table, marker text
// gathers in listText_, and only Normal text reaches the run for the sink.
void Parser::emit(QChar c) {
    switch (state_.destination) {
    case Destination::Skip:
    case Destination::ListProperties:
        return;
    case Destination::FontTable:
        // ';' ends a font entry, which is added with its trimmed name, number and code page.
        if (c == u';') {
            fontEntry_.name = fontName_.trimmed();
            fonts_.push_back(fontEntry_);
            fontName_.clear();
        } else {
            fontName_ += c;
        }
        return;
    case Destination::ColorTable:
        if (c == u';') {
            // An entry with no components, such as the leading ';' of a colour table, is an
            // invalid QColor meaning automatic, so \cf1 refers to the first colour actually given.
            colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            colorSet_ = false;
        }
        return;
    case Destination::ListText:
        listText_ += c;
        return;
    case Destination::Normal:
        break;
    }
    if (pendingCell_) {
        pendingCell_ = false;
        // The tab goes through emit itself so that it joins the run with the current format.
        emit(QChar(u'\t'));
    }
    // A change of character format ends the run, so each text call to the sink carries a single
    // format.
    if (!text_.isEmpty() && !(state_.chars == textFormat_))
        flush();
    textFormat_ = state_.chars;
    text_ += c;
}

// Passes the gathered run to the sink; called on a format change, a paragraph end and the document
// end, and does nothing for an empty run.
void Parser::flush() {
    if (text_.isEmpty())
        return;
    sink_.text(text_, textFormat_);
    text_.clear();
}

} // namespace pv::rtf
