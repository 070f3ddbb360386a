/*
 * Translates band and object types to and from the names the XML format uses, through two fixed
 * tables that are searched linearly. It also builds objects for templates made in code.
 */
#include "platform/report/reporttemplate.h"

#include <array>
#include <utility>

namespace pv::report {

namespace {

// These strings are the band types and object element names found in template files, so changing
// one makes existing files unreadable. The array size must match the number of entries.
const std::array<std::pair<BandType, const char*>, 9> kBandNames = {{
    {BandType::ReportTitle, "reportTitle"},
    {BandType::PageHeader, "pageHeader"},
    {BandType::Header, "header"},
    {BandType::GroupHeader, "groupHeader"},
    {BandType::MasterData, "masterData"},
    {BandType::Child, "child"},
    {BandType::GroupFooter, "groupFooter"},
    {BandType::Summary, "summary"},
    {BandType::PageFooter, "pageFooter"},
}};

const std::array<std::pair<ObjectType, const char*>, 6> kObjectNames = {{
    {ObjectType::Text, "text"},
    {ObjectType::RichText, "richText"},
    {ObjectType::Picture, "picture"},
    {ObjectType::Line, "line"},
    {ObjectType::Frame, "frame"},
    {ObjectType::CheckBox, "checkBox"},
}};

} // namespace

ReportObject makeObject(ObjectType type, const QString& name, const QRectF& rect, const QString& text) {
    ReportObject o;
    o.type = type;
    o.name = name;
    o.rect = rect;
    o.text = text;
    return o;
}

ReportObject textLine(const QString& name, const QRectF& rect, const QString& text, double size, bool bold) {
    ReportObject o = makeObject(ObjectType::Text, name, rect, text);
    o.font.size = size;
    o.font.bold = bold;
    // Single-line text: wrapping is turned off, unlike makeObject's default.
    o.wordWrap = false;
    return o;
}

QString bandTypeName(BandType type) {
    for (const auto& [t, name] : kBandNames)
        if (t == type)
            return QLatin1String(name);
    // A type that is not in the table gives an empty name.
    return {};
}

bool bandTypeFromName(const QString& name, BandType& type) {
    // The match is exact and case-sensitive; when it fails, `type` is left unchanged.
    for (const auto& [t, n] : kBandNames)
        if (name == QLatin1String(n)) {
            type = t;
            return true;
        }
    return false;
}

// Object names double as XML element names when writing.
QString objectTypeName(ObjectType type) {
    for (const auto& [t, name] : kObjectNames)
        if (t == type)
            return QLatin1String(name);
    return {};
}

// Called with each element's name while reading a band, so a false result means an unknown
// element.
bool objectTypeFromName(const QString& name, ObjectType& type) {
    for (const auto& [t, n] : kObjectNames)
        if (name == QLatin1String(n)) {
            type = t;
            return true;
        }
    return false;
}

} // namespace pv::report
