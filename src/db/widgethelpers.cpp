/*
 * Stateless helpers that change Qt widgets in place or pass a request on to the data-set model or
 * the UI service; nothing is kept between calls.
 */
#include "db/widgethelpers.h"

#include "platform/fb/datasetmodel.h"
#include "platform/runtime/uiservice.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

namespace pv {

void SetChecks(QListWidget* list, int mode) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        Qt::CheckState state = Qt::Unchecked;
        // Any mode other than 1 or 2 leaves the state Unchecked, so mode 0 and any unknown mode
        // both uncheck every item.
        if (mode == 1)
            state = Qt::Checked;
        else if (mode == 2)
            state = item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        item->setCheckState(state);
    }
}

void SetButtonsEnabled(QWidget* window, bool enabled) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Only buttons that have an icon are changed; text-only buttons keep their state.
        // findChildren searches recursively, so nested buttons count too.
        if (!button->icon().isNull())
            button->setEnabled(enabled);
    }
}

void SetButtonDown(QToolButton* button, bool down) {
    // A button must be checkable for setChecked to take effect; turning auto-raise off while down
    // gives it the framed, held look.
    button->setCheckable(true);
    button->setChecked(down);
    button->setAutoRaise(!down);
}

void TrimTrailingBlankLines(QTextEdit* edit) {
    QTextDocument* doc = edit->document();
    // Each pass selects from the end of the previous block to the end of the document. This
    // removes the last block and the separator before it. blockCount > 1 guarantees that a
    // previous block exists.
    while (doc->blockCount() > 1 && doc->lastBlock().text().trimmed().isEmpty()) {
        QTextCursor cursor(doc->lastBlock());
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // A single remaining line of only spaces is cleared, so the edit ends truly empty.
    if (doc->blockCount() == 1 && doc->lastBlock().text().trimmed().isEmpty())
        edit->clear();
}

void HighlightSortTitle(fb::DataSetModel* model, const QString& field) {
    model->setHighlightedField(field);
}

QVariant LookupKeyValue(const QComboBox* combo) {
    // An index of -1 means that no item is chosen.
    if (combo->currentIndex() < 0)
        return {};
    return combo->currentData();
}

QString BrowseForFolder(const QString& title, const QString& startFolder) {
    return ui().folderName(title, startFolder);
}

} // namespace pv
