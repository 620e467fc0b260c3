#pragma once

// What a modal dialog or a message box answers: the button that ended it.
// A dialog that could not be created answers kDialogNotCreated, which is
// neither IDOK nor IDCANCEL, so callers that test for either do nothing.
constexpr int kDialogNotCreated = -1;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
