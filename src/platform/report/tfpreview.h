#pragma once

#include "platform/report/report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace pv::report {

// "Vista previa": the prepared pages one at a time, with page navigation, zoom and, unless the
// caller hides them, printing and export to PDF.
class TfPreview : public QDialog {
    Q_OBJECT
public:
    TfPreview(const PreparedReport& report, const PreviewOptions& options, QWidget* parent = nullptr);

    int currentPage() const { return page_; }
    void showPage(int index);
    // Zoom in percent; 0 fits the whole page, -1 the page's width.
    void setZoom(int percent);
    double zoomFactor() const;
    bool printReport();
    bool exportReport();
    QLabel* pageView() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    const PreparedReport& report_;
    int page_ = 0;
    int zoom_ = -1;
    QScrollArea* scroll_ = nullptr;
    QLabel* view_ = nullptr;
    QLabel* position_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
};

} // namespace pv::report
