#pragma once

#include "messaging/smsbulkrow.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace pv {

class SmsGateway;
class Tdm;

// "Enviar SMS" to many: the list of messages to review (each number checked, each one ticked or
// not, each text editable) and sent one by one, every accepted one logged ("AGM") at once. The
// list comes back with each row's ESTADO. While it sends, the window paints and takes only
// "Cancelar" (or a close, which asks first): the message in flight is finished and logged, the
// rest stay unsent.
class TfSmsVarios : public QDialog {
    Q_OBJECT
public:
    TfSmsVarios(Tdm& dm, SmsGateway& gateway, int provider, SmsBulkList rows, QWidget* parent = nullptr);

    const SmsBulkList& rows() const { return rows_; }
    // Sends every ticked row with a valid number; the rows skipped for their length.
    int EnviarSMS();
    // Stops a run after the message in flight.
    void Cancelar();
    bool sending() const { return sending_; }
    bool Saldo();
    void toggle(int row);
    void editarSms();

    // A close while sending asks whether to cancel; the window closes once the run has stopped.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRow(int row);
    void showCaption();
    void showCurrent();
    void sizeChanged();
    void finishEditing();
    void setSending(bool sending);
    void reportCancelled(int sent, int unsent);

    Tdm& dm_;
    SmsGateway& gateway_;
    int provider_;
    SmsBulkList rows_;
    int invalid_ = 0;
    bool editing_ = false;
    bool sending_ = false;
    bool cancelRequested_ = false;
    bool closeWhenStopped_ = false;

    QLabel* caption_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* size_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QPlainTextEdit* answer_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<QPushButton*> buttons_;
    QPushButton* cancelar_ = nullptr;
};

} // namespace pv
