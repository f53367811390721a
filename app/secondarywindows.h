#pragma once

#include <memory>

class MainWindow;
class ListManagerWindow;
class ComposerWindow;

// The message composer and the list manager, created after the setup
// window, each hidden until the main window's button shows it.
std::unique_ptr<ComposerWindow> createMessageComposer(MainWindow& main);
std::unique_ptr<ListManagerWindow> createListManager(MainWindow& main);
