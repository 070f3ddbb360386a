#pragma once

#include "clinical/paragraphstore.h"
#include "clinical/reportentries.h"
#include "clinical/visitprintout.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QListWidget;
class QTableWidget;
class QTextBrowser;

namespace pv {

class TpvRichEdit;

// What the report tab takes from the user and the practice.
struct ReportTabSettings {
    int defaultTemplate = 0;      // the user's report template (MEDICOS.IDINFORME)
    int defaultLayout = 1;        // the user's printout layout (MEDICOS.IDIMPRESO)
    bool templatesAtCaret = true; // "RicheditAlt" "C": a template goes in at the caret, else at the end
    PrintoutStyle style;
    QString zipPassword; // Pwdzip
    QString zipFolder;   // PathZip, ending in a separator
    int copies = 1;      // "CopiasInforme"
};

// The visit being written, as the report tab needs it.
struct ReportVisit {
    int id = 0; // 0: no saved visit
    int historia = 0;
    int practitioner = 0;
};

// The "Informe" tab of the visit screen: the paragraph list, the report templates, the visit's
// entries with the editor of the current one, the allergy panel and the writing aids (F9
// templates, Alt+letter text keys, F4 the text-key window, Ctrl+F/H/G dates, F5-F8 between
// entries). The text of the current entry is written when the editor is left, when another entry
// is chosen and before the visit screen moves or closes.
class VisitReportTab : public QWidget {
    Q_OBJECT
public:
    VisitReportTab(Tdm& dm, const ClinicalUser& user, ReportTabSettings settings, QWidget* parent = nullptr);

    // Shows a visit's entries (and its allergies when the visit changed).
    void showVisit(const ReportVisit& visit);
    // The earlier visits offered by "Recuperar" (the patient's visit list, most recent first).
    void setRecoverable(std::vector<RecoverableVisit> visits) { recoverable_ = std::move(visits); }
    // How the windows it opens are run (tests answer them instead of a modal loop).
    void setDialogRunner(std::function<int(QDialog&)> runner) { runner_ = std::move(runner); }

    void addParagraph(int paragraph);
    void CrearParrafosInforme();
    void Recuperar();
    void recoverFrom(int visit);
    void ActivarDesactivar();
    void Eliminar();
    void EliminarTodos();
    void moveToEntry(int row);
    void insertTemplate();
    bool insertTextKey(QChar letter);
    void TeclasDeTexto();
    void Personalizar();
    // The visit's printout through a layout: 'V' preview, 'I' print, 'P' the protected ZIP.
    void printVisit(QChar mode, int layout);
    // The current entry alone: 'V' preview, 'I' print.
    void printEntry(QChar mode);
    // Puts the entry list on an entry (the first when it is not there).
    void selectEntry(int id);
    // What the search button opens (the visit screen's paragraph search).
    void setSearchOpener(std::function<void()> open) { openSearch_ = std::move(open); }
    // Where previews and prints go (tests look at the pages instead).
    void setOutput(std::function<void(const report::PreparedReport&, QChar mode)> output) {
        output_ = std::move(output);
    }
    // Writes the editor's text when it changed. When it cannot be written the user is told why and
    // chooses to keep it (false) or let it go (true).
    bool flush();

    QListWidget& paragraphList() const { return *paragraphs_; }
    QTableWidget& entriesGrid() const { return *grid_; }
    TpvRichEdit& editor() const { return *editor_; }
    QComboBox& templateChooser() const { return *templates_; }
    QGroupBox& allergyPanel() const { return *allergyBox_; }
    int currentEntry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLists();
    QWidget* buildPrintButtons();
    void send(const report::PreparedReport& pages, QChar mode, const QString& title);
    void fillParagraphs();
    void reload(int selectId);
    void showEntry();
    void showAllergy();
    bool requireVisit();
    int runDialog(QDialog& dialog);

    Tdm& dm_;
    ReportEntries entries_;
    ParagraphStore aids_;
    ReportTabSettings settings_;
    ReportVisit visit_;
    std::vector<ReportEntry> rows_;
    std::vector<RecoverableVisit> recoverable_;
    std::vector<AllergyNote> allergies_;
    int allergyShown_ = 0;
    int allergiesOf_ = -1;
    int shownEntry_ = 0;
    QByteArray shownText_;
    bool showing_ = false;
    bool flushing_ = false; // a failed write is being reported
    std::function<int(QDialog&)> runner_;
    std::function<void(const report::PreparedReport&, QChar)> output_;
    std::function<void()> openSearch_;

    QListWidget* paragraphs_ = nullptr;
    QComboBox* templates_ = nullptr;
    QTableWidget* grid_ = nullptr;
    TpvRichEdit* editor_ = nullptr;
    QGroupBox* allergyBox_ = nullptr;
    QTextBrowser* allergyText_ = nullptr;
};

} // namespace pv
