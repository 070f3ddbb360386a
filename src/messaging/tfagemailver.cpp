#include "messaging/tfagemailver.h"

#include "common/dialogparts.h"
#include "messaging/sentlistparts.h"
#include "platform/fb/error.h"
#include "platform/runtime/uiservice.h"

#include <QGroupBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace pv {

namespace {

// The content of an e-mail as text and layout only: its pictures (inline, local or remote) and
// style sheets are not loaded, and its links are not followed. Every resource is answered with an
// empty one, since an answer of none would let the document read a local file itself.
class ContentOnly : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl&) override {
        if (type == QTextDocument::ImageResource)
            return QImage();
        return QString();
    }
};

} // namespace

TfAgEmailVer::TfAgEmailVer(Tdm& dm, int idApunte, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfAgEmailVer"));
    setWindowTitle(QStringLiteral("Correos electrónicos enviados a la cita nº %1").arg(idApunte));
    grid_ = sentMessagesGrid(this, "DbgEmails", {"Fecha", "Correo electrónico"});
    log_ = sentMessagePane(this, "MemoLog");
    content_ = new ContentOnly(this);
    content_->setObjectName(QStringLiteral("HtmlContenido"));
    content_->setOpenLinks(false);
    auto* logBox = new QGroupBox(QStringLiteral(" Resultado del envío "), this);
    (new QVBoxLayout(logBox))->addWidget(log_);
    auto* contentBox =
        new QGroupBox(QStringLiteral(" Contenido del correo electrónico (sin imágenes inline) "), this);
    (new QVBoxLayout(contentBox))->addWidget(content_);
    QPushButton* quit = namedButton(this, "BbSalir", QStringLiteral("Salir"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(logBox, 1);
    layout->addWidget(contentBox, 2);
    layout->addLayout(buttonRow({quit}));
    resize(700, 640);

    try {
        rows_ = SentMessages(dm).emailsOfAppointment(idApunte);
    } catch (const fb::Error& e) {
        ui().error(e.userText());
    }
    std::vector<QStringList> lines;
    for (const SentEmail& email : rows_)
        lines.push_back({sentAt(email.fecha), email.emailTo});
    connect(grid_, &QTableWidget::currentCellChanged, this, &TfAgEmailVer::showCurrent);
    showSentRows(grid_, lines);
}

void TfAgEmailVer::showCurrent() {
    const int row = grid_->currentRow();
    const bool any = row >= 0 && row < static_cast<int>(rows_.size());
    log_->setPlainText(any ? rows_.at(static_cast<std::size_t>(row)).log : QString());
    content_->setHtml(any ? emailContentHtml(rows_.at(static_cast<std::size_t>(row)).content) : QString());
}

} // namespace pv
