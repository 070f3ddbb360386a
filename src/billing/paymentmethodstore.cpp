/*
 * Keeps the FORMASPAGO data set that the payment methods' list and editor share, and carries out
 * their commands. Reads go through the data module's reading transaction. Each write runs in
 * writeUnit as one unit of work on the main database, after which afterWrite reopens the data set
 * on the affected method. Borrar checks use of the method before asking and again inside the
 * write. Guardar requires a kind and upper-cases the name before posting.
 */
#include "billing/paymentmethodstore.h"

#include "common/writeproblem.h"
#include "db/datamod.h"
#include "platform/fb/dataset.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "platform/fb/transaction.h"
#include "platform/fb/unitofwork.h"
#include "platform/runtime/uiservice.h"

namespace pv {

namespace {

// FORMASPAGO as the program writes it.
const fb::TableDescription kFormasPago = {
    QStringLiteral("FORMASPAGO"),
    {QStringLiteral("ID"), QStringLiteral("NOMBRE"), QStringLiteral("TIPO")},
    {QStringLiteral("ID")}};

} // namespace

PaymentMethodStore::PaymentMethodStore(Tdm& dm)
    : dm_(dm), formasPago_(std::make_unique<fb::DataSet>(dm.reading())) {
    fb::DataSet& f = *formasPago_;
    f.setTable(kFormasPago);
    f.setSelectSql(QStringLiteral("select * from formaspago order by nombre"));
    f.setKeyGenerator(QStringLiteral("ID"), QStringLiteral("IDFORMASPAGO"), fb::KeyTiming::OnPost);
    f.open();
}

PaymentMethodStore::~PaymentMethodStore() = default;

void PaymentMethodStore::reload() {
    afterWrite(formasPago_->currentRow() >= 0 ? formasPago_->asInt("ID") : 0);
}

void PaymentMethodStore::afterWrite(int method) {
    fb::DataSet& f = *formasPago_;
    // Reopening reads the list again, ordered by name, so the method is found again by its ID
    // rather than by its position.
    f.reopen();
    if (method != 0)
        f.locate(QStringLiteral("ID"), method);
}

void PaymentMethodStore::Nuevo() {
    formasPago_->append();
}

bool PaymentMethodStore::refuseCash() {
    if (formasPago_->asInt("ID") != kCashPaymentMethod)
        return false;
    ui().warning(QStringLiteral("La forma de pago CONTADO no se puede borrar ni editar."),
                 QStringLiteral("Atención"));
    return true;
}

bool PaymentMethodStore::mayEdit() {
    fb::DataSet& f = *formasPago_;
    if (f.currentRow() < 0 || refuseCash())
        return false;
    // What another workstation saved since the list was read is what gets edited.
    if (f.reloadCurrent())
        return true;
    ui().warning(QStringLiteral("Otro puesto ha borrado esta forma de pago."));
    return false;
}

bool PaymentMethodStore::inUse(fb::Transaction& tr, int method) {
    return fb::queryExists(tr, QStringLiteral("select first 1 id from fralin where formap=?"), {method});
}

bool PaymentMethodStore::Borrar() {
    fb::DataSet& f = *formasPago_;
    // Only a browsed row may be deleted, so a row in edit or insert is left alone.
    if (f.currentRow() < 0 || f.state() != fb::DataSetState::Browse || refuseCash())
        return false;
    const int id = f.asInt("ID");
    const QString inUseText =
        QStringLiteral("Esta forma de pago está siendo utilizada y no se puede borrar.");
    // This first check, on the reading transaction, answers before the user is asked; the same
    // check is repeated inside the write.
    if (inUse(dm_.reading(), id)) {
        ui().info(inUseText);
        return false;
    }
    if (!ui().confirm(QStringLiteral("¿ Seguro que quiere borrar la forma de pago %1 ?")
                          .arg(f.asString("NOMBRE").trimmed()),
                      QStringLiteral("¿ ?")))
        return false;
    // A service line another workstation gave this method while the question was open keeps it.
    bool usedNow = false;
    const bool deleted = writeUnit(Typed::No, [&](fb::Transaction& writer) {
        // usedNow separates a refusal for use, reported below, from a row changed elsewhere, which
        // writeUnit reports itself.
        usedNow = inUse(writer, id);
        if (usedNow)
            return false;
        f.remove(writer);
        return true;
    });
    if (usedNow)
        ui().info(inUseText);
    // 0: the deleted method cannot be located, so the list stays wherever reopening leaves it.
    if (deleted)
        afterWrite(0);
    return deleted;
}

bool PaymentMethodStore::isNew() const {
    return formasPago_->state() == fb::DataSetState::Insert;
}

QChar PaymentMethodStore::kind() const {
    const QString tipo = formasPago_->asString("TIPO").trimmed();
    // The null QChar matches neither kind, so an empty TIPO counts as having no kind.
    return tipo.isEmpty() ? QChar() : tipo.at(0);
}

void PaymentMethodStore::prepareEditor() {
    if (formasPago_->currentRow() < 0)
        return;
    const QChar k = kind();
    if (k != kPrivados && k != kSeguros)
        setKind(kSeguros);
}

void PaymentMethodStore::setKind(QChar k) {
    fb::DataSet& f = *formasPago_;
    if (f.currentRow() < 0)
        return;
    f.edit();
    f.setValue(QStringLiteral("TIPO"), QString(k));
}

bool PaymentMethodStore::Guardar() {
    fb::DataSet& f = *formasPago_;
    if (f.currentRow() < 0)
        return false;
    const QChar k = kind();
    if (k != kPrivados && k != kSeguros) {
        ui().warning(QStringLiteral("Seleccione el tipo : Privados o Seguros."), QStringLiteral("Atención"));
        return false;
    }
    // For example, " efectivo " becomes "EFECTIVO"; the field is only set when the value differs.
    const QString name = f.asString("NOMBRE").trimmed().toUpper();
    f.edit();
    if (f.asString("NOMBRE") != name)
        f.setValue(QStringLiteral("NOMBRE"), name);
    if (!writeUnit(Typed::Yes, [&f](fb::Transaction& writer) {
            f.post(writer);
            return true;
        }))
        return false;
    // Read after the post, so a new method's generated ID is the one located in the reopened list.
    afterWrite(f.asInt("ID"));
    return true;
}

void PaymentMethodStore::Cancelar() {
    if (formasPago_->state() == fb::DataSetState::Edit || formasPago_->state() == fb::DataSetState::Insert)
        formasPago_->cancel();
}

bool PaymentMethodStore::writeUnit(Typed typed, const std::function<bool(fb::Transaction&)>& steps) {
    fb::DataSet& f = *formasPago_;
    try {
        fb::UnitOfWork unit(dm_.mainDatabase());
        if (!steps(unit.main()))
            return false; // refused: the unit rolls back, nothing is written
        unit.commit();
        return true;
    } catch (const fb::RowChangedElsewhere& e) {
        // The unit is rolled back by now: the method is as it was before the command.
        if (typed == Typed::No || e.kind() == fb::RowChangedElsewhere::Kind::Deleted) {
            reportWriteProblem(e);
            if (typed == Typed::No && f.currentRow() >= 0 && f.state() == fb::DataSetState::Browse)
                f.reloadCurrent(); // the list shows the method as it now is, or drops it
            return false;
        }
        if (letGoAfterWriteProblem(
                e, QStringLiteral(
                       "¿ Desea descartar lo que ha escrito y ver la forma de pago como está ahora ?"))) {
            // Cancel first, then reload, so the editor shows the stored method rather than what
            // was typed; if the user declines, the typed values stay for another Guardar.
            f.cancel();
            f.reloadCurrent();
        }
        return false;
    }
}

} // namespace pv
