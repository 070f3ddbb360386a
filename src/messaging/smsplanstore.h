#pragma once

#include <QString>
#include <vector>

namespace pv {

class Tdm;

// A named SMS text (SMSPLAN) with the placeholders it is filled with.
struct SmsPlan {
    int id = 0;
    QString nombre;
    QString texto;
};

// The practice's SMS templates. Every change is a unit of work of its own and finds its template
// by number; a save or rename starts from what the user read, so another workstation's change to
// the same column, or the template deleted meanwhile, throws fb::RowChangedElsewhere and writes
// nothing. A name or text longer than its column is refused (fb::Error with the user's message),
// never cut.
class SmsPlanStore {
public:
    explicit SmsPlanStore(Tdm& dm);

    // Every template by name.
    std::vector<SmsPlan> list();
    // A new template (number from IDSMSPLAN) with the name as typed; its number.
    int add(const QString& nombre, const QString& texto = {});
    void saveText(int id, const QString& before, const QString& texto);
    void rename(int id, const QString& before, const QString& nombre);
    // fb::RowChangedElsewhere (Deleted) when it was already gone.
    void remove(int id);

    static constexpr int kNameLength = 80;
    static constexpr int kTextLength = 300;

private:
    Tdm& dm_;
};

} // namespace pv
