#pragma once

#include <QString>

class QWidget;

namespace pv {

// Opens a template of the template folder in the designer, as the settings screen does for the
// label templates and the appointment book for its reminder sheet: a missing file is reported;
// otherwise the user is reminded where the file lives and, on OK, the designer opens on it and
// saves back to it. False when the designer was not opened.
bool designTemplate(const QString& templateFile, QWidget* parent);

} // namespace pv
