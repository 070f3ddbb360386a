#pragma once

#include "log/logsearch.h"
#include "platform/fb/attachment.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace pv {

class TpvComboBox;
class TpvEdFecha;
namespace report {
class DataSetSource;
class Report;
struct ReportTemplate;
} // namespace report
namespace fb {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace fb

// "Registro de actividad": searches the activity log by dates, user, workstation, processes and
// words of the comment; shows, exports and (once reports exist) prints what it finds.
class Tfverlogs : public QDialog {
    Q_OBJECT
public:
    explicit Tfverlogs(QWidget* parent = nullptr);
    ~Tfverlogs() override;

    // Connects to the log database; false (after telling the user) when it cannot.
    bool open(const QString& logDatabase, const fb::Credentials& credentials);

    LogFilter filter() const;
    QSet<int>& processes() { return processes_; }
    // "Buscar"; false when nothing was searched (no process selected, an invalid date).
    bool Buscar();
    // "Exportar CSV".
    bool exportResult();
    // "Imprimir": searches first when nothing was searched yet, then previews the report.
    void Imprimir();
    std::unique_ptr<report::Report> prepareReport();
    fb::DataSet* result() const { return result_.get(); }

private:
    void build();
    void loadUsers();
    void showComment();
    void pickProcesses();

    fb::Attachment db_;
    std::unique_ptr<fb::Transaction> tr_;
    std::unique_ptr<fb::DataSet> result_;
    std::unique_ptr<fb::DataSetModel> model_;
    std::unique_ptr<report::DataSetSource> logRows_;
    QHash<int, QString> userNames_;
    QSet<int> processes_;

    TpvEdFecha* desde_ = nullptr;
    TpvEdFecha* hasta_ = nullptr;
    TpvComboBox* usuario_ = nullptr;
    QLineEdit* ip_ = nullptr;
    QLineEdit* pc_ = nullptr;
    QLineEdit* texts_[3] = {};
    QTableView* grid_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QPushButton* print_ = nullptr;
};

// The printed activity log: page header with the practice, title, date and page numbers, and one
// line per entry of the data set "Logs".
report::ReportTemplate activityLogTemplate();

// The viewer's calculated columns.
QString logUserName(int user, const QHash<int, QString>& names);
QString logAddress(const QString& ip4, const QVariant& ip);

} // namespace pv
