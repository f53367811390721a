#pragma once

#include <memory>

class TDozoRodForm;
class TListmanagerForm;
class TMessageComposerForm;

// The message composer and the list manager, created after the setup
// window, each hidden until the main window's button shows it.
std::unique_ptr<TMessageComposerForm> createMessageComposer(TDozoRodForm& main);
std::unique_ptr<TListmanagerForm> createListManager(TDozoRodForm& main);
