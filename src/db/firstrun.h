#pragma once

#include <QString>

namespace pv {

class Tdm;
namespace fb {
class Transaction;
}

// First-run content of a new main database (run while the settings row is missing), group by
// group: the settings row, payment methods, the private insurer, an SMS template, the example
// forms, the basic paragraphs and layouts, the administrator's desktop and the e-mail templates.
// Each group is all or nothing: a failing group is undone, its message shown, and the next group
// runs. `programFolder` ends with a delimiter; the examples are read from its "ejemplos" folder.
void WriteFirstRunContent(Tdm& dm, const QString& programFolder);

// Group 1 alone: the practice settings row with its default fonts and password policy, as a unit
// of work of its own or inside the caller's.
void SeedSettingsRow(Tdm& dm, const QString& programFolder);
void SeedSettingsRow(fb::Transaction& writer, const QString& programFolder);

// The program's own logo, stored in the settings row of a new database.
QByteArray defaultLogo();

} // namespace pv
