#pragma once

#include "platform/report/reporttemplate.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace pv::report {

// What is wrong with a template file, and where.
struct TemplateError {
    QString file;
    qint64 line = 0; // 0: the file as a whole (missing, unreadable)
    QString message;
    // "Error en la plantilla <file> (línea <n>): <message>"
    QString text() const;
};

// Reads a template; nullopt with `error` set when the text is not a template we can print.
std::optional<ReportTemplate> readTemplate(const QByteArray& xml, const QString& fileName,
                                           TemplateError& error);
std::optional<ReportTemplate> readTemplateFile(const QString& path, TemplateError& error);

QByteArray writeTemplate(const ReportTemplate& report);
// Writes the whole file or nothing (a temporary file renamed over the old one).
bool writeTemplateFile(const ReportTemplate& report, const QString& path);

} // namespace pv::report
