/*
 * Reads and writes the XML template format. Reader walks report, then page, band and object
 * elements with QXmlStreamReader and fills the structs, using their defaults where an attribute is
 * absent. Attributes records only the first bad value in the reader's problem_, and checked()
 * turns that into the error after each element's attributes are read. Any failure fills
 * TemplateError with the file, line and message and returns nullopt. The writer emits the same
 * nesting and leaves out many attributes that hold their default value.
 */
#include "platform/report/templatexml.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace pv::report {

namespace {

// Written on every template; read() rejects any <report> whose format differs.
const QString kFormat = QStringLiteral("pulvana-report");

// Left is the default and needs no attribute; other values fall out of the switch to "left".
QString alignName(HAlign a) {
    switch (a) {
    case HAlign::Center:
        return QStringLiteral("center");
    case HAlign::Right:
        return QStringLiteral("right");
    case HAlign::Justify:
        return QStringLiteral("justify");
    case HAlign::Left:
        break;
    }
    return QStringLiteral("left");
}

QString valignName(VAlign a) {
    return a == VAlign::Center   ? QStringLiteral("center")
           : a == VAlign::Bottom ? QStringLiteral("bottom")
                                 : QStringLiteral("top");
}

// Up to 10 significant digits without trailing zeros: 12.5 gives "12.5" and 210 gives "210".
QString number(double v) {
    return QString::number(v, 'g', 10);
}

// Reads one element's attributes, remembering the first bad value.
class Attributes {
public:
    // problem_ is the Reader's own string held by reference, so every Attributes writes into the
    // same place.
    Attributes(QXmlStreamAttributes a, QString& problem) : a_(std::move(a)), problem_(problem) {}

    QString text(const char* name, const QString& fallback = {}) const {
        return a_.hasAttribute(QLatin1String(name)) ? a_.value(QLatin1String(name)).toString() : fallback;
    }
    double length(const char* name, double fallback) const {
        if (!a_.hasAttribute(QLatin1String(name)))
            return fallback;
        bool ok = false;
        const double v = a_.value(QLatin1String(name)).toDouble(&ok);
        // A value that is not a number, such as "abc", records a problem and returns the fallback.
        // A value beyond ±10000 records a problem too, and checked() then stops the read.
        if (!ok || v < -10000 || v > 10000)
            fail(QStringLiteral("el valor de \"%1\" no es una medida: %2")
                     .arg(QLatin1String(name), text(name)));
        return ok ? v : fallback;
    }
    int integer(const char* name, int fallback) const {
        if (!a_.hasAttribute(QLatin1String(name)))
            return fallback;
        bool ok = false;
        const int v = a_.value(QLatin1String(name)).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("el valor de \"%1\" no es un número: %2")
                     .arg(QLatin1String(name), text(name)));
        return ok ? v : fallback;
    }
    bool flag(const char* name, bool fallback) const {
        if (!a_.hasAttribute(QLatin1String(name)))
            return fallback;
        const QString v = text(name);
        // Only the exact words count; "yes" or "1" record a problem and read as false.
        if (v != u"true" && v != u"false")
            fail(QStringLiteral("el valor de \"%1\" debe ser true o false: %2").arg(QLatin1String(name), v));
        return v == u"true";
    }
    QColor color(const char* name, const QColor& fallback) const {
        if (!a_.hasAttribute(QLatin1String(name)))
            return fallback;
        const QColor c = QColor::fromString(text(name));
        // An unparsable name records a problem, and the invalid colour is returned.
        if (!c.isValid())
            fail(
                QStringLiteral("el valor de \"%1\" no es un color: %2").arg(QLatin1String(name), text(name)));
        return c;
    }

private:
    void fail(const QString& message) const {
        // Only the first problem is kept, so the message names the first bad attribute.
        if (problem_.isEmpty())
            problem_ = message;
    }
    QXmlStreamAttributes a_;
    QString& problem_;
};

class Reader {
public:
    Reader(const QByteArray& xml, const QString& file, TemplateError& error)
        : xml_(xml), file_(file), error_(error) {}

    std::optional<ReportTemplate> read() {
        // The root element must be <report>, or the XML itself failed to parse.
        if (!xml_.readNextStartElement() || xml_.name() != u"report")
            return fail(xml_.hasError() ? xml_.errorString()
                                        : QStringLiteral("no es una plantilla de informe"));
        const Attributes a(xml_.attributes(), problem_);
        // Only the format is checked; the version attribute is never read.
        if (a.text("format") != kFormat)
            return fail(QStringLiteral("no es una plantilla de informe de este programa"));
        ReportTemplate report;
        report.name = a.text("name");
        // readNextStartElement is false both at </report> and on a parse error, hence the hasError
        // check after the loop.
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"page")
                return unknown();
            TemplatePage page;
            if (!readPage(page))
                return std::nullopt;
            report.pages.push_back(std::move(page));
        }
        if (xml_.hasError())
            return fail(xml_.errorString());
        if (report.pages.empty())
            return fail(QStringLiteral("la plantilla no tiene ninguna página"));
        return report;
    }

private:
    std::optional<ReportTemplate> fail(const QString& message) {
        // The line is wherever the reader stands when the failure is found.
        error_ = {file_, xml_.lineNumber(), message};
        return std::nullopt;
    }
    std::optional<ReportTemplate> unknown() {
        return fail(QStringLiteral("elemento desconocido <%1>").arg(xml_.name().toString()));
    }
    // Called once after all of an element's attributes are read, so a bad value is reported at
    // that element's line.
    bool checked() {
        if (problem_.isEmpty())
            return true;
        fail(problem_);
        return false;
    }

    bool readPage(TemplatePage& page) {
        const Attributes a(xml_.attributes(), problem_);
        PageSetup& s = page.setup;
        s.width = a.length("width", s.width);
        s.height = a.length("height", s.height);
        s.left = a.length("left", s.left);
        s.top = a.length("top", s.top);
        s.right = a.length("right", s.right);
        s.bottom = a.length("bottom", s.bottom);
        s.resetPageNumbers = a.flag("resetPageNumbers", false);
        if (!checked())
            return false;
        // With width 210 and margins of 10 each, 190 mm remain; left 110 with right 100 leaves 0
        // and is rejected.
        if (s.width <= s.left + s.right || s.height <= s.top + s.bottom) {
            fail(QStringLiteral("los márgenes no dejan sitio en la página"));
            return false;
        }
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"band") {
                unknown();
                return false;
            }
            Band band;
            if (!readBand(band))
                return false;
            page.bands.push_back(std::move(band));
        }
        // The comma expression records the parse error and then yields false.
        return !xml_.hasError() || (fail(xml_.errorString()), false);
    }

    bool readBand(Band& band) {
        const Attributes a(xml_.attributes(), problem_);
        if (!bandTypeFromName(a.text("type"), band.type)) {
            fail(QStringLiteral("tipo de banda desconocido: %1").arg(a.text("type")));
            return false;
        }
        band.name = a.text("name");
        band.height = a.length("height", band.height);
        band.dataSet = a.text("dataSet");
        band.condition = a.text("condition");
        band.visibleIf = a.text("visibleIf");
        band.startNewPage = a.flag("startNewPage", false);
        // Columns below 1 become 1, so "0" or "-2" print a single column.
        band.columns = std::max(1, a.integer("columns", 1));
        band.alternateFill = a.color("alternateFill", QColor());
        if (!checked())
            return false;
        while (xml_.readNextStartElement()) {
            ReportObject object;
            // The element's name is the object's type, as writeObject writes it.
            if (!objectTypeFromName(xml_.name().toString(), object.type)) {
                unknown();
                return false;
            }
            if (!readObject(object))
                return false;
            band.objects.push_back(std::move(object));
        }
        return !xml_.hasError() || (fail(xml_.errorString()), false);
    }

    bool readObject(ReportObject& o) {
        const Attributes a(xml_.attributes(), problem_);
        o.name = a.text("name");
        // Missing geometry is 0, so an object without width or height has an empty rectangle.
        o.rect = QRectF(a.length("x", 0), a.length("y", 0), a.length("width", 0), a.length("height", 0));
        o.font.family = a.text("font", o.font.family);
        o.font.size = a.length("size", o.font.size);
        o.font.bold = a.flag("bold", false);
        o.font.italic = a.flag("italic", false);
        o.font.underline = a.flag("underline", false);
        const QString align = a.text("align", QStringLiteral("left"));
        // An unknown align value becomes left without recording a problem, unlike a bad flag.
        o.halign = align == u"center"    ? HAlign::Center
                   : align == u"right"   ? HAlign::Right
                   : align == u"justify" ? HAlign::Justify
                                         : HAlign::Left;
        const QString valign = a.text("valign", QStringLiteral("top"));
        o.valign = valign == u"center" ? VAlign::Center : valign == u"bottom" ? VAlign::Bottom : VAlign::Top;
        o.wordWrap = a.flag("wordWrap", true);
        o.stretch = a.flag("stretch", false);
        o.suppressRepeated = a.flag("suppressRepeated", false);
        o.visibleIf = a.text("visibleIf");
        o.color = a.color("color", Qt::black);
        o.fill = a.color("fill", QColor());
        o.frame = a.flag("frame", false);
        o.lineWidth = a.length("lineWidth", o.lineWidth);
        o.numberFormat = a.text("numberFormat");
        o.dateFormat = a.text("dateFormat");
        o.keepAspect = a.flag("keepAspect", true);
        if (!checked())
            return false;
        // Reads the object's text and consumes its end element, so no loop over children follows;
        // a child element is an error.
        o.text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return !xml_.hasError() || (fail(xml_.errorString()), false);
    }

    QXmlStreamReader xml_;
    QString file_;
    TemplateError& error_;
    QString problem_;
};

void writeObject(QXmlStreamWriter& w, const ReportObject& o) {
    // A default object is the reference for which attributes are left out.
    const ReportObject d;
    w.writeStartElement(objectTypeName(o.type));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), number(o.rect.x()));
    w.writeAttribute(QStringLiteral("y"), number(o.rect.y()));
    w.writeAttribute(QStringLiteral("width"), number(o.rect.width()));
    w.writeAttribute(QStringLiteral("height"), number(o.rect.height()));
    const bool textual = o.type == ObjectType::Text || o.type == ObjectType::RichText;
    // Font attributes are written only for text, rich text and check boxes.
    if (textual || o.type == ObjectType::CheckBox) {
        if (o.font.family != d.font.family)
            w.writeAttribute(QStringLiteral("font"), o.font.family);
        if (o.font.size != d.font.size)
            w.writeAttribute(QStringLiteral("size"), number(o.font.size));
        // Only true is written, because a missing attribute reads back as false.
        for (const auto& [name, on] : {std::pair{"bold", o.font.bold}, std::pair{"italic", o.font.italic},
                                       std::pair{"underline", o.font.underline}})
            if (on)
                w.writeAttribute(QLatin1String(name), QStringLiteral("true"));
    }
    if (o.halign != d.halign)
        w.writeAttribute(QStringLiteral("align"), alignName(o.halign));
    if (o.valign != d.valign)
        w.writeAttribute(QStringLiteral("valign"), valignName(o.valign));
    // Written as true or false, since some of these default to true (wordWrap, keepAspect).
    for (const auto& [name, value, fallback] :
         {std::tuple{"wordWrap", o.wordWrap, d.wordWrap}, std::tuple{"stretch", o.stretch, d.stretch},
          std::tuple{"suppressRepeated", o.suppressRepeated, d.suppressRepeated},
          std::tuple{"frame", o.frame, d.frame}, std::tuple{"keepAspect", o.keepAspect, d.keepAspect}})
        if (value != fallback)
            w.writeAttribute(QLatin1String(name), value ? QStringLiteral("true") : QStringLiteral("false"));
    if (!o.visibleIf.isEmpty())
        w.writeAttribute(QStringLiteral("visibleIf"), o.visibleIf);
    if (o.color != d.color)
        w.writeAttribute(QStringLiteral("color"), o.color.name());
    // An invalid fill (transparent) is left out, and a missing fill reads back as invalid.
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), o.fill.name());
    if (o.lineWidth != d.lineWidth)
        w.writeAttribute(QStringLiteral("lineWidth"), number(o.lineWidth));
    if (!o.numberFormat.isEmpty())
        w.writeAttribute(QStringLiteral("numberFormat"), o.numberFormat);
    if (!o.dateFormat.isEmpty())
        w.writeAttribute(QStringLiteral("dateFormat"), o.dateFormat);
    if (!o.text.isEmpty())
        w.writeCharacters(o.text);
    w.writeEndElement();
}

} // namespace

QString TemplateError::text() const {
    if (line <= 0)
        return QStringLiteral("Error en la plantilla %1: %2").arg(file, message);
    return QStringLiteral("Error en la plantilla %1 (línea %2): %3").arg(file).arg(line).arg(message);
}

std::optional<ReportTemplate> readTemplate(const QByteArray& xml, const QString& fileName,
                                           TemplateError& error) {
    // The Reader lives only for this call; `error` is filled only when it fails.
    return Reader(xml, fileName, error).read();
}

std::optional<ReportTemplate> readTemplateFile(const QString& path, TemplateError& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = {path, 0, QStringLiteral("no se puede leer el archivo")};
        return std::nullopt;
    }
    return readTemplate(f.readAll(), path, error);
}

QByteArray writeTemplate(const ReportTemplate& report) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("format"), kFormat);
    // Always version "1"; the reader does not look at it.
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!report.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), report.name);
    for (const TemplatePage& page : report.pages) {
        const PageSetup& s = page.setup;
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("width"), number(s.width));
        w.writeAttribute(QStringLiteral("height"), number(s.height));
        w.writeAttribute(QStringLiteral("left"), number(s.left));
        w.writeAttribute(QStringLiteral("top"), number(s.top));
        w.writeAttribute(QStringLiteral("right"), number(s.right));
        w.writeAttribute(QStringLiteral("bottom"), number(s.bottom));
        if (s.resetPageNumbers)
            w.writeAttribute(QStringLiteral("resetPageNumbers"), QStringLiteral("true"));
        for (const Band& band : page.bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("type"), bandTypeName(band.type));
            if (!band.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), band.name);
            // The band's height is always written, even when it is the default.
            w.writeAttribute(QStringLiteral("height"), number(band.height));
            if (!band.dataSet.isEmpty())
                w.writeAttribute(QStringLiteral("dataSet"), band.dataSet);
            if (!band.condition.isEmpty())
                w.writeAttribute(QStringLiteral("condition"), band.condition);
            if (!band.visibleIf.isEmpty())
                w.writeAttribute(QStringLiteral("visibleIf"), band.visibleIf);
            if (band.startNewPage)
                w.writeAttribute(QStringLiteral("startNewPage"), QStringLiteral("true"));
            // One column is the read default, so only larger counts are written.
            if (band.columns > 1)
                w.writeAttribute(QStringLiteral("columns"), QString::number(band.columns));
            if (band.alternateFill.isValid())
                w.writeAttribute(QStringLiteral("alternateFill"), band.alternateFill.name());
            for (const ReportObject& o : band.objects)
                writeObject(w, o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool writeTemplateFile(const ReportTemplate& report, const QString& path) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed save
    // leaves the old template in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(writeTemplate(report));
    // commit() also returns false when the write above failed.
    return f.commit();
}

} // namespace pv::report
