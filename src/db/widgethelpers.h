#pragma once

#include <QString>
#include <QVariant>

class QComboBox;
class QListWidget;
class QTextEdit;
class QToolButton;
class QWidget;

namespace pv {

namespace fb {
class DataSetModel;
}

// Mode 0 unchecks every item of a check list, 1 checks every item, 2 inverts every item.
void SetChecks(QListWidget* list, int mode);
// Enables or disables every button of the window that shows a picture.
void SetButtonsEnabled(QWidget* window, bool enabled);
// A speed button held down (on) or released and flat (off).
void SetButtonDown(QToolButton* button, bool down);
// Deletes lines from the end of the text while the last one is blank after trimming.
void TrimTrailingBlankLines(QTextEdit* edit);
// Shows the title of the column of that field in red and every other title in the default colour.
void HighlightSortTitle(fb::DataSetModel* model, const QString& field);
// The key of the chosen item, or a null value when nothing is chosen.
QVariant LookupKeyValue(const QComboBox* combo);
// The folder picker; empty when cancelled.
QString BrowseForFolder(const QString& title, const QString& startFolder = {});

} // namespace pv
