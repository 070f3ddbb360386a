#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace pv::report {

// A report template as the program keeps it (our own XML format, see docs/report-templates.md):
// one or more pages, each with its paper and its bands, each band with its objects. Lengths are
// millimetres; positions of objects are relative to their band.

enum class BandType {
    ReportTitle, // once, at the start of the page's part of the report
    PageHeader,  // at the top of every page
    Header,      // once, before the first row of the master data
    GroupHeader, // when its group value changes (inside the master data)
    MasterData,  // once per row of its data set (or once when it names none)
    Child,       // right after the band before it, when its condition holds
    GroupFooter, // when its group ends
    Summary,     // once, at the end
    PageFooter,  // at the bottom of every page
};

enum class ObjectType { Text, RichText, Picture, Line, Frame, CheckBox };

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

struct FontStyle {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle&) const = default;
};

struct ReportObject {
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF rect; // mm, relative to the band
    // Text: the text with its [expressions]. RichText: RTF, or an expression naming a field or a
    // variable that holds RTF. Picture: an expression naming a blob field or a variable, or a
    // file name. CheckBox: the expression that ticks it.
    QString text;
    FontStyle font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false;          // grows with its text (and its band with it)
    bool suppressRepeated = false; // prints nothing when the value equals the previous row's
    QString visibleIf;             // an expression; the object prints when it is true
    QColor color = Qt::black;
    QColor fill;            // invalid: transparent
    bool frame = false;     // a thin frame around the object
    double lineWidth = 0.2; // mm, lines and frames
    QString numberFormat;   // e.g. "#,##0.00" for the numbers of the object's expressions
    QString dateFormat;     // e.g. "dd/MM/yyyy"
    bool keepAspect = true; // pictures
    bool operator==(const ReportObject&) const = default;
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 10; // mm
    QString dataSet;    // MasterData: the data set it runs over
    QString condition;  // Child: printed when true; GroupHeader: the group's value
    QString visibleIf;  // any band: printed only when true
    bool startNewPage = false;
    int columns = 1;      // MasterData: rows side by side
    QColor alternateFill; // MasterData: every other row's background
    std::vector<ReportObject> objects;
    bool operator==(const Band&) const = default;
};

struct PageSetup {
    double width = 210;  // mm
    double height = 297; // mm
    double left = 10, top = 10, right = 10, bottom = 10;
    bool resetPageNumbers = false; // this part numbers its pages from 1
    bool operator==(const PageSetup&) const = default;
};

struct TemplatePage {
    PageSetup setup;
    std::vector<Band> bands;
    bool operator==(const TemplatePage&) const = default;
};

struct ReportTemplate {
    QString name;
    std::vector<TemplatePage> pages;
    bool operator==(const ReportTemplate&) const = default;
};

// Objects of templates built in code: any object at `rect` (mm); a single line of text in one
// size, not wrapped.
ReportObject makeObject(ObjectType type, const QString& name, const QRectF& rect, const QString& text = {});
ReportObject textLine(const QString& name, const QRectF& rect, const QString& text, double size,
                      bool bold = false);

QString bandTypeName(BandType type);
bool bandTypeFromName(const QString& name, BandType& type);
QString objectTypeName(ObjectType type);
bool objectTypeFromName(const QString& name, ObjectType& type);

} // namespace pv::report
