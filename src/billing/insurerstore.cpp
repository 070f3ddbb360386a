/*
 * Keeps the insurer list and its editor over SEGUROS: one dataset read through the reading
 * transaction, with a new row's ID taken from IDSEGUROS only when it is posted, plus a count of
 * each insurer's SEG documents from the documents database. Every command that writes (Borrar,
 * Guardar, setAgendaColour) passes its steps to writeUnit. writeUnit opens a unit over the main
 * database, and over the documents database when asked. It commits only when the steps return
 * true, and it handles a row changed or deleted elsewhere according to whether typed values are at
 * stake. After a commit, afterWrite reloads the shared lists, reopens the dataset, returns to the
 * written insurer and recounts documents.
 */
#include "billing/insurerstore.h"

#include "common/writeproblem.h"
#include "config/runstate.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/uiservice.h"

#include <optional>

namespace pv {

namespace {

// SEGUROS as the program writes it.
const fb::TableDescription kSeguros = {QStringLiteral("SEGUROS"),
                                       {
                                           QStringLiteral("ID"),
                                           QStringLiteral("NOMBRE"),
                                           QStringLiteral("DIRECCION"),
                                           QStringLiteral("DIRECCION2"),
                                           QStringLiteral("POBLACION"),
                                           QStringLiteral("CP"),
                                           QStringLiteral("PROVINCIA"),
                                           QStringLiteral("TELEFONO"),
                                           QStringLiteral("FAX"),
                                           QStringLiteral("EMAIL"),
                                           QStringLiteral("CONTACTO"),
                                           QStringLiteral("NIF"),
                                           QStringLiteral("OBS"),
                                           QStringLiteral("FORMAP"),
                                           QStringLiteral("AGCOLOR"),
                                           QStringLiteral("AGDIAS"),
                                           QStringLiteral("COPAGO"),
                                           QStringLiteral("PORCENTAJE"),
                                       },
                                       {QStringLiteral("ID")}};

// The kind of the documents that belong to an insurer.
const QString kInsurerDocuments = QStringLiteral("SEG");

} // namespace

// Only 24-bit values pass: 0xFFFFFF (16777215) does, while 16777216 and -1 do not.
bool isInsurerColour(qint64 value) {
    return value >= 0 && value <= 0xFFFFFF;
}

std::int32_t insurerColour(const QVariant& agcolor) {
    if (fb::value::isNull(agcolor))
        return kDefaultInsurerColour;
    const qint64 value = fb::value::toInt64(agcolor);
    // Zero also falls back, so an AGCOLOR of 0 or -1 reads as kDefaultInsurerColour, while 255
    // reads as 255.
    return value != 0 && isInsurerColour(value) ? static_cast<std::int32_t>(value) : kDefaultInsurerColour;
}

QString insurerInUseMessage(qint64 patients) {
    return QStringLiteral("Hay %1 pacientes que utilizan este seguro").arg(patients) + lineBreak() +
           QStringLiteral("y por lo tanto no se puede eliminar.");
}

InsurerStore::InsurerStore(Tdm& dm) : dm_(dm), seguros_(std::make_unique<fb::DataSet>(dm.reading())) {
    fb::DataSet& s = *seguros_;
    s.setTable(kSeguros);
    s.setSelectSql(QStringLiteral("select * from seguros order by nombre"));
    // Because the key comes on post, a new insurer has no ID until Guardar writes it.
    s.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDSEGUROS"), fb::KeyTiming::OnPost);
    // An empty warning period means no warning, which the column (NOT NULL) holds as 0.
    s.setBeforePost([](fb::DataSet& row) {
        if (row.isNull("AGDIAS"))
            row.setValue(QStringLiteral("AGDIAS"), 0);
    });
    s.open();
    readDocumentCounts();
}

InsurerStore::~InsurerStore() = default;

void InsurerStore::reload() {
    fb::DataSet& s = *seguros_;
    // The position is taken before reopen, because reopening loses the current row; 0 stands for
    // no row to return to.
    const int current = s.currentRow() >= 0 ? s.asInt("ID") : 0;
    s.reopen();
    if (current != 0)
        s.locate(QStringLiteral("ID"), current);
    readDocumentCounts();
}

void InsurerStore::readDocumentCounts() {
    // One grouped query for the whole list, rather than one per insurer shown.
    documents_.clear();
    // Insurers with no documents get no entry in documents_.
    for (const auto& row : fb::queryRows(
             dm_.readingDocuments(),
             QStringLiteral("select idtipo1, count(*) from documentos where tipo=? group by idtipo1"),
             {kInsurerDocuments}))
        documents_.insert(static_cast<int>(fb::value::toInt64(row.at(0))),
                          static_cast<int>(fb::value::toInt64(row.at(1))));
}

void InsurerStore::Nuevo() {
    // The row only exists in insert state; nothing reaches the database until Guardar, and
    // Cancelar drops it.
    seguros_->append();
}

bool InsurerStore::reloadForEdit() {
    if (seguros_->currentRow() < 0)
        return false;
    // reloadCurrent returns false when the row no longer exists.
    if (seguros_->reloadCurrent())
        return true;
    ui().warning(QStringLiteral("Otro puesto ha borrado este seguro."));
    return false;
}

bool InsurerStore::isNew() const {
    return seguros_->state() == fb::DataSetState::Insert;
}

std::vector<std::pair<int, QString>> InsurerStore::paymentMethods() {
    std::vector<std::pair<int, QString>> methods;
    for (const auto& row :
         fb::queryRows(dm_.reading(), QStringLiteral("select id, nombre from formaspago order by nombre")))
        methods.emplace_back(static_cast<int>(fb::value::toInt64(row.at(0))),
                             fb::value::toString(row.at(1)).trimmed());
    return methods;
}

// The transaction is a parameter so the same count runs before the question on the reading
// transaction and again inside the unit on the main one.
qint64 InsurerStore::patientsUsing(fb::Transaction& tr, int insurer) {
    return fb::value::toInt64(
        fb::queryValue(tr, QStringLiteral("select count(*) from pacientes where seguro=?"), {insurer}));
}

bool InsurerStore::Borrar() {
    fb::DataSet& s = *seguros_;
    // A row being edited or inserted cannot be deleted.
    if (s.currentRow() < 0 || s.state() != fb::DataSetState::Browse)
        return false;
    const int id = s.asInt("ID");
    if (id == kPrivateInsurer) {
        ui().warning(QStringLiteral("El seguro de PRIVADOS no se puede borrar."), QStringLiteral("Atención"));
        return false;
    }
    // This first count avoids asking the user when the answer is already no; it is repeated inside
    // the unit.
    if (const qint64 patients = patientsUsing(dm_.reading(), id); patients > 0) {
        ui().info(insurerInUseMessage(patients));
        return false;
    }
    if (!ui().confirm(
            QStringLiteral("¿ Seguro que quiere borrar el seguro %1 ?").arg(s.asString("NOMBRE").trimmed()),
            QStringLiteral("¡ Atención !")))
        return false;
    // The insurer, its documents and its prices go together or not at all. A patient another
    // workstation gave the insurer while the question was open keeps it.
    qint64 patientsNow = 0;
    // Typed::No: nothing typed can be lost, so a conflict is only reported and the row reread.
    // true: the unit also spans the documents database.
    const bool deleted = writeUnit(Typed::No, true, [&](fb::Transaction& main, fb::Transaction* documents) {
        patientsNow = patientsUsing(main, id);
        // Returning false leaves nothing written, and patientsNow carries the count out of the
        // lambda for the message below.
        if (patientsNow > 0)
            return false;
        // Documents go through the documents transaction; the prices and the row go through the
        // main one, so all three commit together.
        fb::execute(*documents, QStringLiteral("delete from documentos where tipo=? and idtipo1=?"),
                    {kInsurerDocuments, id});
        fb::execute(main, QStringLiteral("delete from serviciocia where cia=?"), {id});
        s.remove(main);
        return true;
    });
    if (patientsNow > 0)
        ui().info(insurerInUseMessage(patientsNow));
    if (!deleted)
        return false;
    // The row is gone, so there is nothing to return to.
    afterWrite(0);
    return true;
}

bool InsurerStore::Guardar() {
    fb::DataSet& s = *seguros_;
    if (s.currentRow() < 0)
        return false;
    // A name of only spaces trims to empty and is refused.
    const QString name = s.asString("NOMBRE").trimmed();
    if (name.isEmpty()) {
        ui().warning(QStringLiteral("Debe introducir un nombre de seguro"));
        return false;
    }
    s.edit();
    // The trimmed name is written back only when it differs, so " Mutua " is saved as "Mutua".
    if (s.asString("NOMBRE") != name)
        s.setValue(QStringLiteral("NOMBRE"), name);
    // Typed::Yes: on a conflict, what was typed stays unless the user chooses to let it go.
    if (!writeUnit(Typed::Yes, false, [&s](fb::Transaction& main, fb::Transaction*) {
            s.post(main);
            return true;
        }))
        return false;
    // Read after the commit, so a new insurer passes its generated ID here.
    afterWrite(s.asInt("ID"));
    return true;
}

void InsurerStore::Cancelar() {
    // In browse state there is nothing pending, and the call is a no-op.
    if (seguros_->state() == fb::DataSetState::Edit || seguros_->state() == fb::DataSetState::Insert)
        seguros_->cancel();
}

bool InsurerStore::setAgendaColour(qint64 colour) {
    fb::DataSet& s = *seguros_;
    if (s.currentRow() < 0 || !isInsurerColour(colour))
        return false;
    s.edit();
    // The narrowing cannot lose bits, since isInsurerColour limited the value to 0xFFFFFF.
    s.setValue(QStringLiteral("AGCOLOR"), static_cast<int>(colour));
    // For a new insurer the colour stays in the pending insert and is posted with the rest of the
    // row.
    if (isNew())
        return true; // saved with the rest of the new insurer
    if (!writeUnit(Typed::Yes, false, [&s](fb::Transaction& main, fb::Transaction*) {
            s.post(main);
            return true;
        }))
        return false;
    afterWrite(s.asInt("ID"));
    return true;
}

std::int32_t InsurerStore::agendaColour() const {
    const fb::DataSet& s = *seguros_;
    // With no current row the default colour is shown.
    return s.currentRow() < 0 ? kDefaultInsurerColour : insurerColour(s.value("AGCOLOR"));
}

bool InsurerStore::writeUnit(Typed typed, bool documents,
                             const std::function<bool(fb::Transaction&, fb::Transaction*)>& steps) {
    fb::DataSet& s = *seguros_;
    try {
        // The optional lets the unit be built over one database or two inside the try block.
        std::optional<fb::UnitOfWork> unit;
        if (documents)
            unit.emplace(dm_.mainDatabase(), dm_.documentsDatabase());
        else
            unit.emplace(dm_.mainDatabase());
        // Steps that do not ask for documents receive a null documents pointer.
        if (!steps(unit->main(), documents ? &unit->documents() : nullptr))
            return false; // refused: the unit rolls back, nothing is written
        unit->commit();
        return true;
    } catch (const fb::RowChangedElsewhere& e) {
        // The unit is rolled back by now: the insurer is as it was before the command.
        if (typed == Typed::No) {
            reportWriteProblem(e);
            // Only Borrar passes Typed::No, and its row is in browse state, so rereading cannot
            // discard anything typed.
            if (s.currentRow() >= 0 && s.state() == fb::DataSetState::Browse)
                s.reloadCurrent(); // the list shows the insurer as it now is, or drops it
            return false;
        }
        // Reloading a deleted row would empty the editor, so nothing is reread here.
        if (e.kind() == fb::RowChangedElsewhere::Kind::Deleted) {
            // What was typed stays on screen, to be copied; leaving the editor lets it go.
            reportWriteProblem(e);
            return false;
        }
        if (letGoAfterWriteProblem(
                e, QStringLiteral("¿ Desea descartar lo que ha escrito y ver el seguro como está ahora ?"))) {
            // The cancel comes before the reload so the typed values are discarded and the current
            // stored row is shown.
            s.cancel();
            s.reloadCurrent();
        }
        return false;
    }
}

void InsurerStore::afterWrite(int insurer) {
    // The shared lists are reloaded first, so other screens see the change before this list is
    // rebuilt.
    dm_.reloadSharedLists();
    fb::DataSet& s = *seguros_;
    s.reopen();
    // afterWrite(0) from Borrar leaves the position wherever reopen puts it.
    if (insurer != 0)
        s.locate(QStringLiteral("ID"), insurer);
    readDocumentCounts();
}

} // namespace pv
