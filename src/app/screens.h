#pragma once

namespace pv {

class TfMenu;
class StartupSequence;

// Connects the main menu's commands to the screens that exist.
void registerScreens(TfMenu& menu, StartupSequence& startup);

} // namespace pv
