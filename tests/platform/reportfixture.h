/*
 * Builds report templates for tests from the inside out: text objects go into bands, and bands go
 * onto the single page of a template. Each builder fills only the fields a test usually needs and
 * leaves the rest at their defaults, so tests adjust the returned values field by field
 * afterwards.
 */
#pragma once

#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/report/reporttemplate.h"
#include "support/pdftools.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pvtest {

// Small builders for report templates in tests.
inline pv::report::ReportObject textObject(const QString& content, double y = 0, double height = 5,
                                           double width = 100) {
    pv::report::ReportObject o;
    // The name is the content's hash modulo 10000, so it has at most four digits, and two objects
    // with the same content get the same name.
    o.name = QStringLiteral("T%1").arg(qHash(content) % 10000);
    o.rect = QRectF(0, y, width, height);
    o.text = content;
    // Word wrap is turned off, so a text object built here keeps its content on one line.
    o.wordWrap = false;
    return o;
}

inline pv::report::Band band(pv::report::BandType type, double height,
                             std::vector<pv::report::ReportObject> objects, const QString& dataSet = {}) {
    pv::report::Band b;
    b.type = type;
    // The band is named after its type, so two bands of the same type built here share a name.
    b.name = pv::report::bandTypeName(type);
    b.height = height;
    b.dataSet = dataSet;
    b.objects = std::move(objects);
    return b;
}

inline pv::report::ReportTemplate oneRecipe(std::vector<pv::report::Band> bands, double pageHeight = 297) {
    pv::report::TemplatePage page;
    // Only the height is set; width and margins keep TemplatePage's defaults.
    page.setup.height = pageHeight;
    page.bands = std::move(bands);
    pv::report::ReportTemplate tpl;
    tpl.name = QStringLiteral("prueba");
    tpl.pages.push_back(std::move(page));
    return tpl;
}

} // namespace pvtest
