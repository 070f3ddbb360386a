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
// list comes back with each row's ESTADO.
class TfSmsVarios : public QDialog {
    Q_OBJECT
public:
    TfSmsVarios(Tdm& dm, SmsGateway& gateway, int provider, SmsBulkList rows, QWidget* parent = nullptr);

    const SmsBulkList& rows() const { return rows_; }
    // Sends every ticked row with a valid number; the rows skipped for their length.
    int EnviarSMS();
    bool Saldo();
    void toggle(int row);
    void editarSms();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRow(int row);
    void showCaption();
    void showCurrent();
    void sizeChanged();
    void finishEditing();
    void setButtonsEnabled(bool enabled);

    Tdm& dm_;
    SmsGateway& gateway_;
    int provider_;
    SmsBulkList rows_;
    int invalid_ = 0;
    bool editing_ = false;

    QLabel* caption_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* size_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QPlainTextEdit* answer_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<QPushButton*> buttons_;
};

} // namespace pv
