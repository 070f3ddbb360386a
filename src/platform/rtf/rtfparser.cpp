#include "platform/rtf/rtfparser.h"

#include "platform/codec/windowscodepages.h"

#include <QHash>
#include <QSet>

namespace pv::rtf {

namespace {

// Destinations that hold nothing of the text: their groups are passed over whole.
const QSet<QByteArray>& skippedDestinations() {
    static const QSet<QByteArray> names = {
        "stylesheet",
        "info",
        "pict",
        "object",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "listtable",
        "listoverridetable",
        "revtbl",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "filetbl",
        "pgdsctbl",
        "fldinst",
        "bkmkstart",
        "bkmkend",
        "shp",
        "shpinst",
        "nonshppict",
        "do",
        "atnid",
        "annotation",
        "footnote",
        "xe",
        "tc",
        "txe",
        "mmathPr",
        "private",
        "userprops",
        "docvar",
        "template",
        "operator",
        "title",
        "subject",
        "author",
        "keywords",
        "comment",
        "doccomm",
        "company",
        "ftnsep",
        "ftnsepc",
        "aftnsep",
        "aftnsepc",
        "wgrffmtfilter",
    };
    return names;
}

QChar special(const QByteArray& word) {
    static const QHash<QByteArray, char16_t> chars = {
        {"line", 0x2028},      {"tab", u'\t'},      {"emdash", 0x2014},  {"endash", 0x2013},
        {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C},
        {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
    };
    const auto found = chars.constFind(word);
    return found == chars.constEnd() ? QChar() : QChar(*found);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

Parser::Parser(const QByteArray& data, Sink& sink) : data_(data), sink_(sink) {}

const FontEntry* Parser::font(int number) const {
    const int wanted = number < 0 ? defaultFont_ : number;
    for (const FontEntry& f : fonts_)
        if (f.number == wanted)
            return &f;
    return nullptr;
}

int Parser::codepage() const {
    const FontEntry* f = font(state_.chars.font);
    return f && f->codepage != 0 ? f->codepage : ansiCodepage_;
}

void Parser::run() {
    const qsizetype size = data_.size();
    while (pos_ < size) {
        const char c = data_[pos_];
        if (c == '{') {
            stack_.push_back(state_);
            starPending_ = false;
            ++pos_;
        } else if (c == '}') {
            closeGroup();
            ++pos_;
        } else if (c == '\\') {
            ++pos_;
            if (pos_ >= size)
                break;
            const char d = data_[pos_];
            if (isLetter(d)) {
                const qsizetype start = pos_;
                while (pos_ < size && isLetter(data_[pos_]) && pos_ - start < 32)
                    ++pos_;
                const QByteArray word = data_.mid(start, pos_ - start);
                bool negative = false;
                if (pos_ < size && data_[pos_] == '-' && pos_ + 1 < size && isDigit(data_[pos_ + 1])) {
                    negative = true;
                    ++pos_;
                }
                bool hasParam = false;
                qint64 param = 0;
                while (pos_ < size && isDigit(data_[pos_])) {
                    hasParam = true;
                    if (param < 100000000)
                        param = param * 10 + (data_[pos_] - '0');
                    ++pos_;
                }
                if (pos_ < size && data_[pos_] == ' ')
                    ++pos_;
                controlWord(word, hasParam, static_cast<int>(negative ? -param : param));
            } else if (d == '\'') {
                const int high = pos_ + 1 < size ? hexValue(data_[pos_ + 1]) : -1;
                const int low = pos_ + 2 < size ? hexValue(data_[pos_ + 2]) : -1;
                if (high >= 0 && low >= 0) {
                    byte(static_cast<unsigned char>(high * 16 + low));
                    pos_ += 3;
                } else {
                    ++pos_; // a broken escape is dropped
                }
            } else if (d == '\r' || d == '\n') {
                controlWord("par", false, 0);
                ++pos_;
            } else {
                controlSymbol(d);
                ++pos_;
            }
        } else {
            if (c != '\r' && c != '\n')
                byte(static_cast<unsigned char>(c));
            ++pos_;
        }
    }
    flush();
    sink_.documentEnd(state_.para);
}

void Parser::closeGroup() {
    if (stack_.empty())
        return; // an extra closing brace is ignored
    const State closing = state_;
    state_ = stack_.back();
    stack_.pop_back();
    starPending_ = false;
    switch (closing.destination) {
    case Destination::FontTable:
        if (state_.destination == Destination::FontTable && !fontName_.trimmed().isEmpty()) {
            fontEntry_.name = fontName_.trimmed();
            fonts_.push_back(fontEntry_);
            fontName_.clear();
        }
        break;
    case Destination::ListProperties:
        if (state_.destination != Destination::ListProperties && closing.para.list != ListKind::None)
            state_.para.list = closing.para.list;
        break;
    case Destination::ListText:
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

void Parser::controlSymbol(char symbol) {
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        emit(QChar(QLatin1Char(symbol)));
        break;
    case '~':
        emit(QChar(0x00A0));
        break;
    case '_':
        emit(QChar(0x2011));
        break;
    case '*':
        starPending_ = true;
        break;
    default:
        break; // \- (optional hyphen), \: and the like leave no text
    }
}

void Parser::controlWord(const QByteArray& word, bool hasParam, int param) {
    if (word == "bin") {
        // Binary data of that many bytes follows: passed over whatever the destination.
        if (hasParam && param > 0)
            pos_ = std::min<qsizetype>(data_.size(), pos_ + param);
        return;
    }
    if (starPending_) {
        starPending_ = false;
        state_.destination = word == "pn" ? Destination::ListProperties : Destination::Skip;
        return;
    }
    if (state_.destination == Destination::Skip)
        return;
    const bool on = !hasParam || param != 0;

    // Destinations.
    if (word == "fonttbl") {
        state_.destination = Destination::FontTable;
        fontName_.clear();
        fontEntry_ = {};
        return;
    }
    if (word == "colortbl") {
        state_.destination = Destination::ColorTable;
        colors_.clear();
        colorSet_ = false;
        return;
    }
    if (word == "pntext" || word == "listtext") {
        state_.destination = Destination::ListText;
        listText_.clear();
        return;
    }
    if (word == "pn") {
        state_.destination = Destination::ListProperties;
        return;
    }
    if (skippedDestinations().contains(word)) {
        state_.destination = Destination::Skip;
        return;
    }

    // Tables of the header.
    if (state_.destination == Destination::FontTable) {
        if (word == "f") {
            fontEntry_ = {};
            fontEntry_.number = param;
            fontName_.clear();
        } else if (word == "fcharset") {
            fontEntry_.codepage = (param == 0 || param == 1) ? 0 : codepage::pageOfCharset(param);
        } else if (word == "cpg" && codepage::isSupported(param)) {
            fontEntry_.codepage = param;
        } else if (word == "u") {
            fontName_ += QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param));
            pendingSkip_ = state_.unicodeSkip;
        }
        return;
    }
    if (state_.destination == Destination::ColorTable) {
        if (word == "red" || word == "green" || word == "blue") {
            (word == "red" ? red_ : word == "green" ? green_ : blue_) = std::clamp(param, 0, 255);
            colorSet_ = true;
        }
        return;
    }

    // Document settings.
    if (word == "deff") {
        defaultFont_ = param;
        return;
    }
    if (word == "ansicpg") {
        if (codepage::isSupported(param))
            ansiCodepage_ = param;
        return;
    }
    if (word == "uc") {
        state_.unicodeSkip = std::max(0, param);
        return;
    }
    if (word == "u") {
        emit(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
        pendingSkip_ = state_.unicodeSkip;
        return;
    }

    CharState& ch = state_.chars;
    ParaState& para = state_.para;
    if (word == "plain") {
        ch = CharState{};
    } else if (word == "b") {
        ch.bold = on;
    } else if (word == "i") {
        ch.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
               word == "ulth" || word == "ulwave") {
        ch.underline = on;
    } else if (word == "ulnone") {
        ch.underline = false;
    } else if (word == "strike" || word == "striked") {
        ch.strike = on;
    } else if (word == "f") {
        ch.font = param;
    } else if (word == "fs") {
        if (param > 0)
            ch.halfPoints = param;
    } else if (word == "cf") {
        ch.color = std::max(0, param);
    } else if (word == "highlight" || word == "cb") {
        ch.highlight = std::max(0, param);
    } else if (word == "pard") {
        para = ParaState{};
    } else if (word == "ql") {
        para.align = ParaState::Left;
    } else if (word == "qc") {
        para.align = ParaState::Center;
    } else if (word == "qr") {
        para.align = ParaState::Right;
    } else if (word == "qj") {
        para.align = ParaState::Justify;
    } else if (word == "li") {
        para.leftIndent = param;
    } else if (word == "ri") {
        para.rightIndent = param;
    } else if (word == "fi") {
        para.firstIndent = param;
    } else if (word == "sb") {
        para.spaceBefore = param;
    } else if (word == "sa") {
        para.spaceAfter = param;
    } else if (word == "pnlvlblt") {
        para.list = ListKind::Bullet;
    } else if (word == "pnlvlbody" || word == "pndec" || word == "pnucltr" || word == "pnlcltr" ||
               word == "pnucrm" || word == "pnlcrm" || word == "pnlvl") {
        if (!(word == "pnlvl" && para.list == ListKind::Bullet))
            para.list = ListKind::Number;
    } else if (word == "ls") {
        if (para.list == ListKind::None)
            para.list = ListKind::Bullet;
    } else if (word == "par" || word == "row" || word == "nestrow" || word == "page" || word == "sect") {
        if (state_.destination == Destination::Normal) {
            flush();
            pendingCell_ = false;
            sink_.paragraphEnd(para);
        }
    } else if (word == "cell" || word == "nestcell") {
        pendingCell_ = true;
    } else if (const QChar c = special(word); !c.isNull()) {
        emit(c);
    }
}

void Parser::byte(unsigned char b) {
    if (state_.destination == Destination::Skip)
        return;
    if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
    }
    if (b == '\t') {
        emit(QChar(u'\t'));
        return;
    }
    if (b < 0x20)
        return; // control bytes are not text
    if (b < 0x80)
        emit(QChar(QLatin1Char(static_cast<char>(b))));
    else
        emit(codepage::decode(QByteArray(1, static_cast<char>(b)), codepage()));
}

void Parser::emit(const QString& text) {
    for (QChar c : text)
        emit(c);
}

void Parser::emit(QChar c) {
    switch (state_.destination) {
    case Destination::Skip:
    case Destination::ListProperties:
        return;
    case Destination::FontTable:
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
        emit(QChar(u'\t'));
    }
    if (!text_.isEmpty() && !(state_.chars == textFormat_))
        flush();
    textFormat_ = state_.chars;
    text_ += c;
}

void Parser::flush() {
    if (text_.isEmpty())
        return;
    sink_.text(text_, textFormat_);
    text_.clear();
}

} // namespace pv::rtf
