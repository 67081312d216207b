// The dialog-wide options of the program INI: object lists sorted by name ("DlgSortName")
// and names displayed ("DlgDispName"); their first load starts the 3-D dialog look.
#pragma once

int LoadDialogOptions();
int EndDialogOptions();
int GetSortByNameOption();
int GetDisplayNameOption();
int SetSortByNameOption(int flag);
int SetDisplayNameOption(int flag);
