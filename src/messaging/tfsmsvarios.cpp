/*
 * Implements the bulk window: the constructor validates and ticks each row's number and fills the
 * grid through showRow, the caption keeps the totals, and the current grid row drives the
 * read-only message and answer panes. editarSms unlocks the message for the current row and
 * finishEditing writes it back when the editor loses focus, the row changes or a send starts.
 * EnviarSMS walks the rows in order, skipping unticked, invalid, too long or unloggable ones,
 * sends and logs each accepted message and reports totals at the end. setSending, Cancelar and
 * reject share the sending_, cancelRequested_ and closeWhenStopped_ flags, so a cancel or close
 * takes effect only between two messages.
 */
#include "messaging/tfsmsvarios.h"

#include "common/dialogparts.h"
#include "config/runstate.h"
#include "messaging/smsgateway.h"
#include "messaging/smslength.h"
#include "messaging/smslogstore.h"
#include "messaging/smsnumber.h"
#include "platform/fb/error.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/uiservice.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pv {

namespace {

// Values are used as column indexes and follow the header labels set in the constructor.
enum Column { Enviar, Movil, Paciente, Tamano, Resultado };

// Cells can be selected but not edited; the default invalid colour leaves the table's own text
// colour.
QTableWidgetItem* cell(const QString& text, const QColor& colour = {}) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (colour.isValid())
        item->setForeground(colour);
    return item;
}

} // namespace

TfSmsVarios::TfSmsVarios(Tdm& dm, SmsGateway& gateway, int provider, SmsBulkList rows, QWidget* parent)
    : QDialog(parent), dm_(dm), gateway_(gateway), provider_(provider), rows_(std::move(rows)) {
    setObjectName(QStringLiteral("TfSmsVarios"));
    setWindowTitle(QStringLiteral("Enviar SMS"));
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("LbTotal"));
    grid_ = new QTableWidget(0, 5, this);
    grid_->setObjectName(QStringLiteral("DbgSms"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Enviar"), QStringLiteral("Movil"),
                                      QStringLiteral("Paciente"), QStringLiteral("Tamaño"),
                                      QStringLiteral("Resultado")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(Paciente, QHeaderView::Stretch);
    size_ = new QLabel(this);
    size_->setObjectName(QStringLiteral("LbTamano"));
    message_ = new QPlainTextEdit(this);
    message_->setObjectName(QStringLiteral("MemoSms"));
    message_->setReadOnly(true);
    message_->setTabChangesFocus(true);
    // The filter ends editing when the message editor loses focus.
    message_->installEventFilter(this);
    answer_ = new QPlainTextEdit(this);
    answer_->setObjectName(QStringLiteral("MemoRespuesta"));
    answer_->setReadOnly(true);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("PbEnvio"));

    QPushButton* editar = namedButton(this, "BbEditar", QStringLiteral("Editar SMS"));
    QPushButton* saldo = namedButton(this, "BbSaldo", QStringLiteral("Saldo SMS"));
    QPushButton* enviar = namedButton(this, "BbEnviar", QStringLiteral("Enviar SMS"));
    QPushButton* salir = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    cancelar_ = namedButton(this, "BbCancelar", QStringLiteral("Cancelar"));
    cancelar_->setEnabled(false);
    buttons_ = {editar, saldo, enviar, salir};
    for (QPushButton* b : buttons_)
        b->setAutoDefault(false);
    cancelar_->setAutoDefault(false);
    connect(cancelar_, &QPushButton::clicked, this, &TfSmsVarios::Cancelar);
    connect(editar, &QPushButton::clicked, this, &TfSmsVarios::editarSms);
    connect(saldo, &QPushButton::clicked, this, &TfSmsVarios::Saldo);
    connect(enviar, &QPushButton::clicked, this, &TfSmsVarios::EnviarSMS);
    // Salir accepts, while Esc or the window's close goes through the overridden reject.
    connect(salir, &QPushButton::clicked, this, &QDialog::accept);
    // A double click flips the row's tick; toggle ignores it during a run.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggle(row); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    connect(message_, &QPlainTextEdit::textChanged, this, &TfSmsVarios::sizeChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(grid_, 3);
    layout->addWidget(size_);
    layout->addWidget(message_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Resultado del envio"), this));
    layout->addWidget(answer_, 1);
    layout->addWidget(progress_);
    layout->addLayout(buttonRow({salir}, {enviar, cancelar_, saldo, editar}));
    resize(720, 560);

    // Every number is checked once, quietly: a valid one is ticked and kept as the gateway takes it.
    for (SmsBulkRow& r : rows_) {
        const QString number = ValidarMovil(r.MOVIL, false);
        r.SWMOVILOK = !number.isEmpty();
        // Only valid numbers start ticked; toggle can still tick an invalid one, but the send loop
        // skips it by SWMOVILOK, and invalid_ is counted only here.
        r.SWENVIAR = r.SWMOVILOK;
        if (r.SWMOVILOK)
            r.MOVIL = number;
        else
            ++invalid_;
    }
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        showRow(i);
    showCaption();
    // Selecting the first row already fires currentCellChanged; the explicit call also clears the
    // panes when the list is empty.
    if (!rows_.empty())
        grid_->setCurrentCell(0, Paciente);
    showCurrent();
}

void TfSmsVarios::showRow(int row) {
    const SmsBulkRow& r = rows_[row];
    // Judged on the stored text, so the column changes only after finishEditing writes an edit
    // back.
    const bool fits = r.TEXTO.size() <= kSmsLength;
    grid_->setItem(row, Enviar, cell(r.SWENVIAR ? QStringLiteral("✔") : QString()));
    grid_->setItem(row, Movil, cell(r.MOVIL, r.SWMOVILOK ? QColor(Qt::darkGreen) : QColor(Qt::red)));
    grid_->setItem(row, Paciente, cell(r.NOMBRE));
    grid_->setItem(row, Tamano,
                   cell(fits ? QStringLiteral("Ok") : QStringLiteral("?????"),
                        fits ? QColor(Qt::darkGreen) : QColor(Qt::red)));
    // ESTADO 1 marks an accepted send and -1 a refused one; any other value leaves the column
    // blank.
    const QString mark = r.ESTADO == 1    ? QStringLiteral("✔")
                         : r.ESTADO == -1 ? QStringLiteral("✘")
                                          : QString();
    grid_->setItem(row, Resultado, cell(mark, r.ESTADO == -1 ? QColor(Qt::red) : QColor(Qt::darkGreen)));
}

void TfSmsVarios::showCaption() {
    int ticked = 0;
    for (const SmsBulkRow& r : rows_)
        ticked += r.SWENVIAR ? 1 : 0;
    // Counts ticked rows, including any invalid one ticked by hand. With 3 rows, one invalid:
    // "Total Sms a enviar : 2" followed by "Móviles incorrectos : 1".
    caption_->setText(invalid_ == 0
                          ? QStringLiteral("Total Sms a enviar : %1").arg(ticked)
                          : QStringLiteral("Total Sms a enviar : %1            Móviles incorrectos : %2")
                                .arg(ticked)
                                .arg(invalid_));
}

void TfSmsVarios::showCurrent() {
    if (editing_)
        finishEditing();
    const int row = grid_->currentRow();
    const bool valid = row >= 0 && row < static_cast<int>(rows_.size());
    // Signals are held while the row's text is loaded; sizeChanged is then run once explicitly.
    message_->blockSignals(true);
    message_->setPlainText(valid ? rows_[row].TEXTO : QString());
    message_->blockSignals(false);
    answer_->setPlainText(valid ? rows_[row].RESPUESTA : QString());
    sizeChanged();
}

void TfSmsVarios::toggle(int row) {
    // What a run sends is what was ticked when it started.
    if (sending_ || row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    rows_[row].SWENVIAR = !rows_[row].SWENVIAR;
    showRow(row);
    showCaption();
}

void TfSmsVarios::sizeChanged() {
    const int length = static_cast<int>(message_->toPlainText().size());
    // Tab leaves the editor because tab-changes-focus is set, and that focus-out ends editing.
    size_->setText(editing_ ? QStringLiteral("Tamaño sms : %1 carácteres. Pulse Tab para salir.").arg(length)
                            : QStringLiteral("Tamaño sms : %1 carácteres").arg(length));
    const bool over = length > kSmsLength;
    // The red text and beep apply only while editing; otherwise only the Tamaño column flags an
    // over-long text.
    paintOverLength(message_, QPalette::Text, editing_ && over);
    if (editing_ && over)
        QApplication::beep();
}

void TfSmsVarios::editarSms() {
    // With no current row, for example an empty list, there is nothing to edit.
    if (grid_->currentRow() < 0)
        return;
    editing_ = true;
    message_->setReadOnly(false);
    message_->setFocus();
    sizeChanged();
}

void TfSmsVarios::finishEditing() {
    editing_ = false;
    message_->setReadOnly(true);
    const int row = grid_->currentRow();
    if (row >= 0 && row < static_cast<int>(rows_.size())) {
        rows_[row].TEXTO = message_->toPlainText();
        showRow(row);
    }
    sizeChanged();
}

bool TfSmsVarios::eventFilter(QObject* watched, QEvent* event) {
    if (watched == message_ && event->type() == QEvent::FocusOut && editing_)
        finishEditing();
    // The filter never swallows the event; it always goes on to default handling.
    return QDialog::eventFilter(watched, event);
}

void TfSmsVarios::setSending(bool sending) {
    sending_ = sending;
    // Every change of state clears the cancel request, so a new run always starts uncancelled.
    cancelRequested_ = false;
    for (QPushButton* b : buttons_)
        b->setEnabled(!sending);
    cancelar_->setEnabled(sending);
    // Drops the "Cancelando el envío..." text left by Cancelar.
    progress_->resetFormat();
    // Between and during the requests the window answers its "Cancelar" and the close.
    gateway_.setAnswersUserWhileWaiting(sending);
}

void TfSmsVarios::Cancelar() {
    // Does nothing when idle or when a cancel is already pending.
    if (!sending_ || cancelRequested_)
        return;
    cancelRequested_ = true;
    cancelar_->setEnabled(false);
    progress_->setFormat(QStringLiteral("Cancelando el envío..."));
}

void TfSmsVarios::reject() {
    if (!sending_) {
        QDialog::reject();
        return;
    }
    // The question defaults to No; once a cancel is pending, a close asks nothing and only marks
    // the window to close.
    if (!cancelRequested_ &&
        !ui().confirm(
            QStringLiteral("Se están enviando los sms.") + blankLine() +
                QStringLiteral("¿ Desea cancelar el envío ?") + lineBreak() +
                QStringLiteral("Se terminará el sms que se está enviando y los demás no se enviarán."),
            QStringLiteral("Atención"), Answer::No))
        return;
    // The close is deferred: EnviarSMS calls QDialog::reject once the loop has stopped. While
    // sending, this is reached only through processEvents inside that loop.
    closeWhenStopped_ = true;
    Cancelar();
}

void TfSmsVarios::reportCancelled(int sent, int unsent) {
    ui().info(QStringLiteral("Se ha cancelado el envío.") + blankLine() +
                  QStringLiteral("Sms enviados : %1").arg(sent) + lineBreak() +
                  QStringLiteral("Sms sin enviar : %1").arg(unsent),
              QStringLiteral("Info SMS"));
}

bool TfSmsVarios::Saldo() {
    return gateway_.SaldoSMS(provider_);
}

int TfSmsVarios::EnviarSMS() {
    // Guards against a second run entered through processEvents during the loop.
    if (sending_)
        return 0;
    if (editing_)
        finishEditing();
    SmsLogStore log(dm_);
    int tooLong = 0, sent = 0, unsent = 0;
    bool cancelled = false;
    QStringList unstorable, logFailures;
    setSending(true);
    {
        // The window comes back to the user however the run ends.
        const auto runEnd = qScopeGuard([this] { setSending(false); });
        // The value is set to i before row i is handled and to the maximum at the end.
        progress_->setRange(0, static_cast<int>(rows_.size()));
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
            progress_->setValue(i);
            // The screen paints, and the user sees each answer, between one request and the next.
            QApplication::processEvents();
            SmsBulkRow& r = rows_[i];
            if (!r.SWMOVILOK || !r.SWENVIAR)
                continue;
            // After a cancel, the loop keeps walking only to count: each remaining ticked row with
            // a valid number counts as unsent, even one that would have been skipped as too long.
            // With 10 such rows and a cancel after 4, unsent is 6.
            if (cancelRequested_) {
                cancelled = true;
                ++unsent;
                continue;
            }
            // A too-long row is only counted; its ESTADO and grid row are left unchanged.
            if (r.TEXTO.size() > kSmsLength) {
                ++tooLong;
                continue;
            }
            // A message is logged once it went out: one whose text the log could not keep is not sent.
            if (!log.unstorableCharacters(r.TEXTO, {}).isEmpty()) {
                unstorable << r.NOMBRE;
                continue;
            }
            // Bulk messages are sent with an empty sender.
            r.RESPUESTA = gateway_.EnvioSMS(provider_, QString(), r.MOVIL, r.TEXTO);
            if (gateway_.ValidarEnvio(provider_, r.RESPUESTA, false)) {
                r.ESTADO = 1;
                ++sent;
                try {
                    // Logged as kind "AGM", with the history number as the first id, 0 as the
                    // second and the visit as the third.
                    log.append({QStringLiteral("AGM"), r.HISTORIA, 0, r.IDVISITA, clock().now(), r.MOVIL,
                                r.TEXTO, r.RESPUESTA, QString()});
                } catch (const fb::Error& e) {
                    logFailures << r.NOMBRE + QStringLiteral(": ") + e.userText();
                }
            } else {
                // A refused message is marked -1 and not logged.
                r.ESTADO = -1;
            }
            showRow(i);
            // The answer pane follows only the row the user has selected.
            if (grid_->currentRow() == i)
                answer_->setPlainText(r.RESPUESTA);
        }
        progress_->setValue(progress_->maximum());
    }
    // The reports come after the scope guard has given the buttons back.
    if (tooLong > 0)
        ui().info(QString::number(tooLong) +
                      QStringLiteral(" sms no se han enviado por sobrepasar los 160 carácteres permitidos."),
                  QStringLiteral("Info SMS"));
    if (!unstorable.isEmpty())
        ui().warning(QStringLiteral("No se han enviado los sms con caracteres que no se pueden guardar en el "
                                    "registro de SMS enviados:") +
                     lineBreak() + unstorable.join(lineBreak()));
    if (!logFailures.isEmpty())
        ui().error(
            QStringLiteral("Los siguientes sms se han enviado pero no se han podido anotar en el registro "
                           "de SMS enviados:") +
            lineBreak() + logFailures.join(lineBreak()));
    if (cancelled)
        reportCancelled(sent, unsent);
    // Carries out the close that reject deferred during the run.
    if (closeWhenStopped_) {
        closeWhenStopped_ = false;
        QDialog::reject();
    }
    // Only the too-long count is returned; 0 when a run was already in progress.
    return tooLong;
}

} // namespace pv
