#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace pv {

namespace fb {
class DataSet;
}

enum class TTipoExportacion { CSV, XLS, XML };

// Writes a data set to a file: semicolon-separated text (".csv"), tab-separated text (".xls")
// or an XML document. Text files are in Windows-1252 with CR LF lines, every line ending with
// the separator. A field named "valido" filters the rows (only 1 is exported) and is itself
// left out of the text forms.
class TpvExportar {
public:
    fb::DataSet* Tabla = nullptr;
    // Optional: the field names offered to the user, ticked or not; only ticked ones are written.
    std::vector<std::pair<QString, bool>> CheckListBox;
    // Optional: the column titles, one per CheckListBox entry.
    QStringList slCaption;
    TTipoExportacion TipoExportacion = TTipoExportacion::CSV;
    // The file to write; empty: the user chooses it (and the format, by its extension).
    QString Fichero;
    QString Separador = QStringLiteral(";");
    // Progress: called after each record written in the text forms, with its row number.
    std::function<void(int)> OnRecordSave;

    // True when an export was carried out.
    bool Exportar();

private:
    bool exported(int field) const;
    QString title(int field) const;
    bool writeDelimited();
    bool writeXml();
};

// The text of a number as the export files write it: the general format of 15 significant
// digits with a decimal comma ("12,5", "1E20").
QString exportNumber(double value);

} // namespace pv
