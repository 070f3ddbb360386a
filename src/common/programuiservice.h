#pragma once

#include "platform/ui/widgetuiservice.h"

namespace pv {

// The program's answerer on screen: message boxes and file pickers of the widget service, and
// text prompts in the program's own input box, so that every prompt looks and reads the same.
class ProgramUiService : public WidgetUiService {
public:
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     const InputOptions& options) override;
};

} // namespace pv
