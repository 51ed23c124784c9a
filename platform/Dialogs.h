// Modal message boxes and the folder chooser.
#pragma once

#include <QString>
#include <chrono>

class QWidget;

namespace kv::platform {

enum class MessageIcon { Information, Warning, Error };

// A modal message box with an OK button.
void messageBox(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon);
// A modal information box that closes itself after `shown` (waited through
// the Clock, with events flowing meanwhile) unless the user closes it first.
void waitingBox(QWidget* owner, const QString& caption, const QString& text,
                std::chrono::milliseconds shown);
// The folder chooser titled "Select the directory"; an empty text when cancelled.
QString chooseFolder(QWidget* owner, const QString& start = QString());

// Tests replace the interactive dialogs with these hooks (empty: the real dialog).
using MessageBoxHook = void (*)(const QString& caption, const QString& text);
using FolderHook = QString (*)();
void setMessageBoxHook(MessageBoxHook hook);
void setFolderHook(FolderHook hook);

} // namespace kv::platform
