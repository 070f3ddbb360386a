#pragma once

#include "messaging/sentmessages.h"

#include <QDialog>

class QPlainTextEdit;
class QTableWidget;

namespace pv {

// The SMS that went out for something (an appointment, a visit), newest first: the date, number
// and sender of each, and the text and the gateway's answer of the one under the cursor.
class Tfsmsver : public QDialog {
    Q_OBJECT
public:
    Tfsmsver(Tdm& dm, const SmsFilter& filter, const QString& caption, QWidget* parent = nullptr);

private:
    void showCurrent();

    std::vector<SentSms> rows_;
    QTableWidget* grid_ = nullptr;
    QPlainTextEdit* texto_ = nullptr;
    QPlainTextEdit* resultado_ = nullptr;
};

} // namespace pv
