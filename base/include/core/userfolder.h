// Where a user's own files live: the company list, the station file, the
// window places and the report set-ups. They sit in the base folder while the
// user can write it; a user of an installation they cannot write keeps them
// in their own settings folder, $XDG_CONFIG_HOME/vantrel (by default
// ~/.config/vantrel), which is made at first use and starts with a copy of
// the installation's station file and report set-ups.
#pragma once

#include "core/export.h"

// The folder for the base folder given (null: the path functions' base
// folder), without a slash at its end. The base folder itself when it can be
// written, is not there, or when the settings folder cannot be made (the user
// then meets the base folder's own refusal). The text stays valid.
ZORBASE_API const char* UserFolder(const char* base = nullptr);

// The settings folder that UserFolder takes for a user who cannot write the
// base folder; empty when neither XDG_CONFIG_HOME nor HOME names one.
ZORBASE_API const char* UserSettingsFolder();

// Where a dialog that offers a folder starts (company creation, the folder
// choice, report files). The program folder (null: the path functions') for
// the user of their own installation, as ever; a user who cannot write it
// starts in the open company's folder, or without one in their home.
// startHome: the home even when a company is open (a new company goes beside
// it, not inside). Valid until the next call.
ZORBASE_API const char* FolderOffered(bool startHome = false, const char* program = nullptr);

// Data file N is one of the user's own (company list, station file) and
// they live outside the path functions' base folder.
bool UserFileMoved(int number);
