#pragma once

#include <QWidget>
#include <memory>

class TDozoRodForm;

// The message composer and the list manager, created after the setup
// window. Until their own classes arrive they are empty windows with their
// captions and bounds, and the main window's buttons do not show them.
std::unique_ptr<QWidget> createMessageComposer(TDozoRodForm& main);
std::unique_ptr<QWidget> createListManager(TDozoRodForm& main);
