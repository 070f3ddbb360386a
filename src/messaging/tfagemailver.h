#pragma once

#include "messaging/sentmessages.h"

#include <QDialog>

class QPlainTextEdit;
class QTableWidget;
class QTextBrowser;

namespace pv {

// The e-mails sent for one appointment ("Correos electrónicos enviados a la cita nº …"), newest
// first: the transcript of the sending and the content of the one under the cursor. The content
// is shown as HTML without its pictures: nothing is fetched to show it.
class TfAgEmailVer : public QDialog {
    Q_OBJECT
public:
    TfAgEmailVer(Tdm& dm, int idApunte, QWidget* parent = nullptr);

private:
    void showCurrent();

    std::vector<SentEmail> rows_;
    QTableWidget* grid_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTextBrowser* content_ = nullptr;
};

} // namespace pv
