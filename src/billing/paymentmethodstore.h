#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace pv {

class Tdm;
namespace fb {
class DataSet;
class Transaction;
} // namespace fb

// The payment method every practice has, cash ("CONTADO"): it can be neither edited nor deleted.
constexpr int kCashPaymentMethod = 1;

// The payment methods store: the payment methods (FORMASPAGO) as the list "Formas de pago" and the
// editor TfFormasp2 work on them — one data set over every column, ordered by name, read through
// the data module's read-only transaction; a new method takes its ID from IDFORMASPAGO when it is
// first posted — and the commands of both windows, each one a unit of work. Messages and
// questions go through the UI service. A write that meets a method another workstation changed
// or deleted meanwhile is reported and nothing is written; other database errors go to the
// caller.
class PaymentMethodStore {
public:
    // The kinds of TIPO: for services billed to patients, or to insurers.
    static constexpr char16_t kPrivados = u'P';
    static constexpr char16_t kSeguros = u'S';

    explicit PaymentMethodStore(Tdm& dm);
    ~PaymentMethodStore();
    PaymentMethodStore(const PaymentMethodStore&) = delete;
    PaymentMethodStore& operator=(const PaymentMethodStore&) = delete;

    fb::DataSet& formasPago() { return *formasPago_; }
    // Reads the list again, staying on the same method when it is still there.
    void reload();

    // The list's commands.
    void Nuevo();
    // Whether the current method may be opened in the editor (not CONTADO, with its message); it
    // is read again first, and one another workstation deleted leaves the list with a message.
    bool mayEdit();
    bool Borrar();

    // The editor's commands, on the current row.
    bool isNew() const;
    // A method without a kind opens as one for insurers.
    void prepareEditor();
    void setKind(QChar kind);
    QChar kind() const;
    bool Guardar();
    // Drops what was typed (a new method leaves the list).
    void Cancelar();

private:
    enum class Typed { Yes, No };
    // Runs a command's writes as one unit of work; false when the row changed elsewhere (reported)
    // or `steps` refused.
    bool writeUnit(Typed typed, const std::function<bool(fb::Transaction&)>& steps);
    bool refuseCash();
    static bool inUse(fb::Transaction& tr, int method);
    void afterWrite(int method);

    Tdm& dm_;
    std::unique_ptr<fb::DataSet> formasPago_;
};

} // namespace pv
