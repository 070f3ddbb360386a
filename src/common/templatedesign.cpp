/*
 * Opens a report template from the configured template folder in the report designer, after a
 * warning that names the folder and the file, and reports whether the designer was opened.
 */
#include "common/templatedesign.h"

#include "config/runstate.h"
#include "platform/report/report.h"
#include "platform/runtime/uiservice.h"

namespace pv {

bool designTemplate(const QString& templateFile, QWidget* parent) {
    const QString folder = runState().PathFr3;
    report::Report tpl;
    // A template that cannot be loaded ends here with false, before any warning is shown.
    if (!tpl.load(folder + templateFile))
        return false;
    // PathFr3 and the file name are joined as they are, so the folder must end with a path
    // separator for the path to be right.
    const QString reminder = QStringLiteral("Si modifica esta plantilla debe guardarla en la") + lineBreak() +
                             QStringLiteral("carpeta donde estan las plantillas, en este caso:") +
                             blankLine() + folder + blankLine() + QStringLiteral("y reemplazar el archivo ") +
                             templateFile;
    // Any answer other than Ok, including closing the box, returns false without opening the
    // designer.
    if (ui().ask(MessageKind::Warning, QStringLiteral("¡ Atención !"), reminder, {Answer::Ok, Answer::Cancel},
                 Answer::Ok) != Answer::Ok)
        return false;
    tpl.design(parent);
    return true;
}

} // namespace pv
