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

// The rows billing cannot work without, checked at every start after the upgrade: the payment
// methods 1 CONTADO, 2 TARJETA SEGURO and 3 TALON and the insurer 1 PRIVADO (the patient as
// billed party). Each one missing is written again, in its group ("formas de pago", "seguros"), and
// the groups' generators are raised to those keys when below them (never lowered: rows added since
// keep theirs). A practice that has them all is read once and not written. A failing group shows
// its message and the run goes on.
void RestoreBaseBillingRows(Tdm& dm);

// Group 1 alone: the practice settings row with its default fonts and password policy, as a unit
// of work of its own or inside the caller's.
void SeedSettingsRow(Tdm& dm, const QString& programFolder);
void SeedSettingsRow(fb::Transaction& writer, const QString& programFolder);

// The program's own logo, stored in the settings row of a new database.
QByteArray defaultLogo();

} // namespace pv
