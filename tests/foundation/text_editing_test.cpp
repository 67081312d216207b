/*
 * Drives the text dialogs, the editor settings dialog and the external editor end to end, by
 * scripting dialogs and reading back what they leave behind. A dialog call blocks until its dialog
 * closes, so a test first registers a script for the dialog's template, then makes the call; the
 * script works the controls and must end by closing the dialog. Texts travel as global memory
 * handles passed by address, because an editor may allocate, replace or free them. The fixtures
 * reset the INI file and the settings state around every test, and the external editor tests point
 * those settings at a recording test editor.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/define_text_editor.h"
#include "foundation/editor_settings.h"
#include "foundation/external_editor.h"
#include "foundation/font_table.h"
#include "foundation/ini_profile.h"
#include "foundation/memory_block.h"
#include "foundation/messages/messages_window.h"
#include "foundation/program_launcher.h"
#include "foundation/script_font.h"
#include "foundation/template_variables.h"
#include "foundation/text_edit_dialogs.h"
#include "platform/user/dialog_automation.h"
#include "platform/user/window_dc.h"
#include "resources/foundation_test_ids.h"
#include "resources/messages_window_ids.h"
#include "resources/text_editing_ids.h"
#include "tests/foundation/box_log.h"
#include "tests/platform/user_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace automation = tq::automation;

// Allocates size + 1 bytes so that the terminating zero is copied too. The caller owns the handle
// and frees it, unless an editor has freed it and set it to null.
GlobalTextHandle NewText(const std::string& text) {
    GlobalTextHandle handle = AllocGlobalHandle(text.size() + 1);
    std::memcpy(GlobalLock(handle), text.c_str(), text.size() + 1);
    GlobalUnlock(handle);
    return handle;
}

// Gives a null handle the text "<null>", so that a comparison can tell a freed text from one that
// is merely empty.
std::string TextOf(GlobalTextHandle handle) {
    if (handle == nullptr)
        return "<null>";
    std::string text(static_cast<const char*>(GlobalLock(handle)));
    GlobalUnlock(handle);
    return text;
}

// Cuts off after 511 characters, which is enough for the captions and short texts compared here.
std::string WindowText(HWND hwnd) {
    char buffer[512] = {};
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

class TextEditing : public tq::test::UserTest {
protected:
    // The INI file is removed before the cached settings are reset, so that settings of an earlier
    // run cannot reach this test. The default-editor checks rely on that. @VERSION is what turns
    // the release caption into "Release 4.2" in the tests below.
    void SetUp() override {
        UserTest::SetUp();
        std::remove((tq::test::SettingsDir() + "/TQBLV.INI").c_str());
        tq::ResetEditorSettingsState();
        tq::ResetTextEditState();
        tq::ResetLaunchState();
        SetVariable("@PROG", VAR_TEXT, "TQ Dictionary");
        SetVariable("@VERSION", VAR_TEXT, "4.2");
        main = MakeTop("Main");
    }
    void TearDown() override {
        FreeVariables();
        tq::ResetEditorSettingsState();
        std::remove((tq::test::SettingsDir() + "/TQBLV.INI").c_str());
        UserTest::TearDown();
    }
    HWND main = nullptr;
};

// ---- the program's own editing dialogs ----

TEST_F(TextEditing, TheDescriptionDialogTypesLineBreaksOnEnterAndKeepsTheTextOnEscape) {
    // The after text is compared through TextOf, so "<null>" there means that the dialog freed the
    // handle.
    struct Case {
        const char* what;
        const char* before;
        std::function<void(HWND)> act;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {"Enter makes a line break", "ab",
         [](HWND dialog) {
             // Puts the caret behind "ab" with nothing selected. Without it the keys could land at
             // the start or replace the text, and the result would not be "ab", a line break and
             // "cd".
             SendDlgItemMessage(dialog, IDC_TEXT_EDIT, EM_SETSEL, 2, 2);
             automation::PressKey(VK_RETURN);
             automation::TypeText("cd");
             // The typed keys have to reach the edit control before OK takes its text.
             automation::PumpMessages();
             automation::PressButton(dialog, IDC_TEXT_OK);
         },
         1, "ab\r\ncd"},
        {"Escape keeps the text", "keep",
         [](HWND dialog) {
             automation::SetField(dialog, IDC_TEXT_EDIT, "changed");
             automation::PressKey(VK_ESCAPE);
         },
         0, "keep"},
        {"an emptied text is freed", "gone",
         [](HWND dialog) {
             automation::SetField(dialog, IDC_TEXT_EDIT, "");
             automation::PressButton(dialog, IDC_TEXT_OK);
         },
         1, "<null>"},
    };
    for (const auto& c : cases) {
        GlobalTextHandle text = NewText(c.before);
        std::string caption;
        // Registered before the call below, which returns after the script has closed the dialog.
        // The caption is read here because the window is gone by then.
        automation::OnDialogOpen(IDD_EDIT_DESCRIPTION, [&](HWND dialog) {
            caption = WindowText(dialog);
            c.act(dialog);
        });
        // The result is 1 when OK closes the dialog and 0 when Escape does. The handle goes in by
        // address, since the emptied case has to leave null in it.
        EXPECT_EQ(EditDescription(main, &text, IDS_FT_RELEASE), c.result) << c.what;
        EXPECT_EQ(TextOf(text), c.after) << c.what;
        EXPECT_EQ(caption, "Release 4.2") << c.what;
        // Null after the emptied case, where the dialog has already freed the memory.
        if (text != nullptr)
            FreeGlobalHandle(text);
    }
    // No script is waiting for this call: without a place for the text it has to return 0 and open
    // nothing that would need closing.
    EXPECT_EQ(EditDescription(main, nullptr, 0), 0);
    EXPECT_TRUE(failures.empty());
}

// The editors' tool strips carry only buttons that do something: no font button, whose chooser
// only the diagram library sets up.
TEST_F(TextEditing, TheEditorsToolButtonsAreTheirCommandsOnly) {
    // EditDescription and EditAnnotation share one template, so it is listed twice with different
    // calls. The short text editor has no open, save or print button.
    const struct {
        WORD templateId;
        std::function<int(GlobalTextHandle*)> run;
        const char* buttons;
    } cases[] = {
        {IDD_EDIT_DESCRIPTION, [&](GlobalTextHandle* t) { return EditDescription(main, t, 0); },
         "BTN_OPEN BTN_SAVE BTN_PRINT BTN_UNDO BTN_CUT BTN_COPY BTN_PASTE "},
        {IDD_EDIT_DESCRIPTION, [&](GlobalTextHandle* t) { return EditAnnotation(main, t, 0); },
         "BTN_OPEN BTN_SAVE BTN_PRINT BTN_UNDO BTN_CUT BTN_COPY BTN_PASTE "},
        {IDD_EDIT_TEXT, [&](GlobalTextHandle* t) { return EditText(main, t, 0); },
         "BTN_OPEN BTN_SAVE BTN_PRINT BTN_UNDO BTN_CUT BTN_COPY BTN_PASTE "},
        {IDD_EDIT_SHORT_TEXT, [&](GlobalTextHandle* t) { return EditShortText(main, t); },
         "BTN_UNDO BTN_CUT BTN_COPY BTN_PASTE "},
    };
    for (const auto& c : cases) {
        GlobalTextHandle text = NewText("A note");
        std::string buttons;
        automation::OnDialogOpen(c.templateId, [&](HWND dialog) {
            // Walks the dialog's children in window order, so the joined string checks the order
            // of the buttons as well as their presence. The space added after each caption is why
            // the expected strings end in one.
            for (HWND w = GetWindow(dialog, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
                char cls[32] = "";
                GetClassName(w, cls, sizeof cls);
                // Window class names do not depend on case, so the comparison ignores it.
                if (lstrcmpi(cls, "QelBmpBtn") == 0) {
                    buttons += WindowText(w) + " ";
                }
            }
            automation::PressButton(dialog, IDCANCEL);
        });
        // Cancel gives 0 and leaves the handle with the caller, so it can be freed without a null
        // check.
        EXPECT_EQ(c.run(&text), 0);
        EXPECT_EQ(buttons, c.buttons) << c.templateId;
        FreeGlobalHandle(text);
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(TextEditing, EditingDialogsFollowTheirSize) {
    const struct {
        WORD templateId;
        std::function<int(GlobalTextHandle*)> run;
        const char* png;
    } cases[] = {
        {IDD_EDIT_DESCRIPTION, [&](GlobalTextHandle* t) { return EditAnnotation(main, t, 0); },
         "edit_description"},
        {IDD_EDIT_TEXT, [&](GlobalTextHandle* t) { return EditText(main, t, 0); }, "edit_text"},
        {IDD_EDIT_SHORT_TEXT, [&](GlobalTextHandle* t) { return EditShortText(main, t); }, "edit_short_text"},
    };
    for (const auto& c : cases) {
        GlobalTextHandle text = NewText("A description of the customer entity,\r\nwith a second line.");
        RECT edit{}, ok{}, client{};
        automation::OnDialogOpen(c.templateId, [&](HWND dialog) {
            // Resizing makes the dialog lay out its controls again; the rectangles below are read
            // after that, while the dialog is still open.
            MoveWindow(dialog, 40, 40, 700, 420, TRUE);
            UpdateWindow(dialog);
            GetClientRect(dialog, &client);
            GetWindowRect(GetDlgItem(dialog, IDC_TEXT_EDIT), &edit);
            GetWindowRect(GetDlgItem(dialog, IDC_TEXT_OK), &ok);
            // GetWindowRect gives screen coordinates. Mapping the two corners of each rectangle
            // into the dialog lets them be compared with the client rectangle, which starts at 0,
            // 0.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&edit), 2);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
            EXPECT_TRUE(
                tq::gdi::SaveWindowPng(dialog, tq::test::PngPath(std::string(c.png) + "_resized.png")));
            automation::PressButton(dialog, IDCANCEL);
        });
        EXPECT_EQ(c.run(&text), 0);
        // The left and right margins together must stay under 20 pixels. With the equal margins
        // checked next, that leaves less than 10 on either side.
        EXPECT_GT(edit.right - edit.left, client.right - 20) << c.png;
        EXPECT_EQ(client.right - edit.right, edit.left) << c.png << ": the edit keeps equal margins";
        EXPECT_GT(edit.bottom, client.bottom - 10) << c.png;
        EXPECT_LT(client.right - ok.right, 20) << c.png << ": O&K keeps to the right edge";
        FreeGlobalHandle(text);
    }
    EXPECT_TRUE(failures.empty());
}

// A text the program saved, from its log or from an editor, opens in the description editor as
// it was shown, accented letters and all.
TEST_F(TextEditing, ASavedTextOpensInTheDescriptionEditorAsItWasShown) {
    // The literal is split after \xE9 because the "d" that follows is a hex digit and would be
    // read as part of the escape. \x96 and \x80 are the dash and the euro sign of Windows-1252,
    // which Latin-1 does not have as printable characters.
    const std::string shown =
        "Mod\xE8le 'M\xE9"
        "diath\xE8que' consolidated\r\n2 warnings \x96 5 \x80";
    const std::string dir = tq::test::MakeScratchDir();
    const struct {
        const char* what;
        std::function<void(const std::string&)> save;
    } writers[] = {
        {"the Messages window's Save",
         [&](const std::string& path) {
             // The answer for the file dialog has to be queued before Save is pressed, because the
             // press does not return until that dialog has been answered.
             AppendToMessagesWindow(main, shown.c_str());
             automation::AnswerNextFileDialog(path);
             automation::PressButton(GetMessagesDialog(), IDC_MESSAGES_SAVE);
             CloseMessagesWindow(false);
             ClearMessagesWindow();
         }},
        {"the description editor's Save",
         [&](const std::string& path) {
             GlobalTextHandle text = NewText(shown);
             automation::OnDialogOpen(IDD_EDIT_DESCRIPTION, [&](HWND dialog) {
                 // Two dialogs nest here: the file dialog opens from inside the description
                 // dialog. Cancel then closes the editor, so the file on disk comes from the Save
                 // button and not from OK.
                 automation::AnswerNextFileDialog(path);
                 automation::PressButton(dialog, IDC_TEXT_SAVE);
                 automation::PressButton(dialog, IDCANCEL);
             });
             EditDescription(main, &text, 0);
             FreeGlobalHandle(text);
         }},
    };
    int n = 0;
    for (const auto& w : writers) {
        const std::string path = dir + "/saved" + std::to_string(++n) + ".txt";
        w.save(path);
        GlobalTextHandle text = nullptr;
        // Stays in place if the script does not run, so a dialog that failed to open cannot pass
        // for an empty text.
        std::string opened = "<not opened>";
        automation::OnDialogOpen(IDD_EDIT_DESCRIPTION, [&](HWND dialog) {
            automation::AnswerNextFileDialog(path);
            automation::PressButton(dialog, IDC_TEXT_OPEN);
            opened = WindowText(GetDlgItem(dialog, IDC_TEXT_EDIT));
            automation::PressButton(dialog, IDCANCEL);
        });
        // Starts from a null handle, so whatever the edit control shows was read from the file.
        EditDescription(main, &text, 0);
        EXPECT_EQ(opened, shown) << w.what;
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(TextEditing, DefineTextEditorRefusesAnEmptyCommandForTheExternalEditorAndStoresTheChoice) {
    std::vector<automation::Prompt> refused;
    bool commandEnabledAtStart = true;
    automation::OnDialogOpen(IDD_DEFINE_TEXT_EDITOR, [&](HWND dialog) {
        // Read before the external editor is chosen, because that choice is what makes the command
        // field available.
        commandEnabledAtStart = IsWindowEnabled(GetDlgItem(dialog, IDC_EDITOR_COMMAND));
        UpdateWindow(dialog);
        EXPECT_TRUE(tq::gdi::SaveWindowPng(dialog, tq::test::PngPath("define_text_editor.png")));
        automation::ClickControl(dialog, IDC_EDITOR_EXTERNAL);
        automation::SetField(dialog, IDC_EDITOR_COMMAND, "");
        // The refused OK must leave the dialog open, since the script goes on to fill in the same
        // fields and presses OK again.
        refused = tq::test::BoxesShownBy([&] { automation::PressButton(dialog, IDOK); });
        automation::SetField(dialog, IDC_EDITOR_NAME, "Mousepad");
        automation::SetField(dialog, IDC_EDITOR_COMMAND, "mousepad --disable-server");
        automation::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(DefineTextEditor(main), 1);
    EXPECT_FALSE(commandEnabledAtStart) << "the internal editor is the default";
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "Value must be entered.");
    char value[128];
    // The empty default makes a missing entry fail the comparison instead of looking like a stored
    // command.
    GetAppIniString("TextEditorExe", value, sizeof value, "");
    EXPECT_STREQ(value, "mousepad --disable-server");
    EXPECT_EQ(GetAppIniBool("UseTextEditor", 0), 1);

    // Default puts the internal editor and both default editors back.
    std::string name, command;
    // Starts as true, so the later check for false also shows that the script ran. The first half
    // of the test stored the external editor, so Default has something to undo.
    bool external = true;
    automation::OnDialogOpen(IDD_DEFINE_TEXT_EDITOR, [&](HWND dialog) {
        automation::PressButton(dialog, IDC_EDITOR_DEFAULT);
        external = IsDlgButtonChecked(dialog, IDC_EDITOR_EXTERNAL) == BST_CHECKED;
        name = WindowText(GetDlgItem(dialog, IDC_EDITOR_NAME));
        command = WindowText(GetDlgItem(dialog, IDC_FILE_EDITOR_COMMAND));
        // Cancel gives 0, so the defaults are checked in the controls, not in the INI file.
        automation::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(DefineTextEditor(main), 0);
    EXPECT_FALSE(external);
    EXPECT_EQ(name, "Notepad");
    EXPECT_EQ(command, "notepad.exe");
    EXPECT_TRUE(failures.empty());
}

TEST_F(TextEditing, ThePreviewShowsTheTextInTheScriptFontAndClosesWithOne) {
    std::string caption, shown;
    FontDescriptor font{};
    std::vector<automation::Prompt> boxes;
    automation::OnDialogOpen(IDD_TEXT_PREVIEW, [&](HWND dialog) {
        caption = WindowText(dialog);
        shown = WindowText(GetDlgItem(dialog, IDC_TEXT_EDIT));
        // The font is asked for and described while the dialog is open, because the control that
        // uses it goes away with the dialog.
        DescribeFont(reinterpret_cast<HFONT>(SendDlgItemMessage(dialog, IDC_TEXT_EDIT, WM_GETFONT, 0, 0)),
                     &font);
        boxes = tq::test::BoxesShownBy([&] { EXPECT_EQ(ChooseScriptFont(dialog, 0), 0); });
        automation::PressKey(VK_ESCAPE);
    });
    LoadScreenFontList();  // as the program does at start-up
    // Gives 1 although Escape closes it: a preview has nothing to cancel.
    EXPECT_EQ(ShowTextPreview(main, IDS_FT_RELEASE, "CREATE TABLE CUSTOMER"), 1);
    FreeScreenFontList();
    EXPECT_EQ(caption, "Release 4.2");
    EXPECT_EQ(shown, "CREATE TABLE CUSTOMER");
    EXPECT_STREQ(font.face, "Courier New");
    EXPECT_EQ(font.size, 10);
    // Without the diagram library's chooser installed the font button does nothing.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(failures.empty());
}

// ---- the file handed to an external editor ----

TEST(EditorFile, TextsGoOutAsUtf8WithLfAndComeBackVerbatim) {
    const std::string marker = EDITOR_MARKER;
    // All three CR LF pairs become LF and \xe8 becomes the two UTF-8 bytes c3 a8. The backslash
    // before a line end stays as it is and does not join the lines.
    EXPECT_EQ(tq::EditorFileFromText("Cr\xe8me\r\nend\\\r\n\r\n"), marker + "\nCr\xc3\xa8me\nend\\\n\n");
    // No value means that the file is refused, while an empty string is a valid, empty text;
    // "marker alone" is such a text.
    struct Case {
        const char* what;
        std::string file;
        std::optional<std::string> text;
    };
    // In the UTF-8 case c3 a9 becomes \xe9, e2 82 ac becomes \x80, and ce a9, a Greek letter
    // missing from Windows-1252, becomes a question mark. A lone \xe9 is not valid UTF-8, so its
    // bytes are kept. The oversized file has the full limit after the marker line, so the marker
    // and its LF put it over.
    const Case cases[] = {
        {"LF becomes CR LF", marker + "\nline\n\n", std::string("line\r\n\r\n")},
        {"CR LF stays", marker + "\r\nline\r\nx", std::string("line\r\nx")},
        {"marker with trailing blanks", marker + "  \t\nx", std::string("x")},
        {"marker alone", marker, std::string()},
        {"UTF-8 to Windows-1252", marker + "\n\xc3\xa9\xe2\x82\xac\xce\xa9", std::string("\xe9\x80?")},
        {"not UTF-8: taken as Windows-1252", marker + "\ncaf\xe9", std::string("caf\xe9")},
        {"a long line stays whole", marker + "\n" + std::string(300, 'a'), std::string(300, 'a')},
        {"no marker", "just text\n", std::nullopt},
        {"marker not first", "x\n" + marker + "\n", std::nullopt},
        {"empty file", "", std::nullopt},
        {"a NUL", marker + "\nab" + std::string(1, '\0') + "c", std::nullopt},
        {"too large", marker + "\n" + std::string(tq::kMaxEditedFileBytes, 'x'), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tq::TextFromEditorFile(c.file), c.text) << c.what;
}

// ---- a real external editor ----

class ExternalEditor : public TextEditing {
protected:
    void SetUp() override {
        TextEditing::SetUp();
        record = tq::test::MakeScratchDir() + "/record.txt";
    }
    // The editor with its options; the file is added as the last argument.
    void UseEditor(const std::string& options) {
        // The settings are written to the INI file first and the cached state is reset last, so
        // that the next edit starts the editor with these options and not with those of the case
        // before.
        WriteAppIniBool("UseTextEditor", 1);
        WriteAppIniString("TextEditorExe",
                          (std::string(TQ_TEST_EDITOR) + " --record " + record + " " + options).c_str());
        tq::ResetEditorSettingsState();
    }
    // Gives the rest of the last line that starts with the prefix, or an empty string if there is
    // none. The search includes the line feed before the prefix, so a match in the middle of a
    // line does not count, and neither does the very first line. For "\narg a\narg b\n" and "arg "
    // the first match moves the position to 5 and the second wins with "b". The editor's file is
    // its last argument, so the last "arg " line is the one wanted.
    std::string RecordedLine(const std::string& prefix) {
        const std::string all = tq::test::ReadFile(record);
        std::string last;
        std::size_t at = 0;
        while ((at = all.find("\n" + prefix, at)) != std::string::npos) {
            at += 1 + prefix.size();
            last = all.substr(at, all.find('\n', at) - at);
        }
        return last;
    }
    std::string record;
};

TEST_F(ExternalEditor, TheUsersEditorEditsTheTextInAPrivateFileThatIsGoneAfterwards) {
    // Brings together what a round trip could damage: a line of 300 characters, a backslash before
    // a line end, accents and a blank last line. The final "e" is written \x65 because a plain "e"
    // would be read as part of the \xe9 escape.
    const std::string original =
        std::string(300, 'w') + "\r\nends with a backslash \\\r\nCr\xe8me br\xfbl\xe9\x65\r\n\r\n";
    struct Case {
        const char* what;
        std::string options;
        int result;
        std::string text;
        std::string box;
    };
    // An empty box text means that no message may appear. A file that has vanished leaves the text
    // alone silently, while one that is there but cannot be accepted also shows the format error.
    const Case cases[] = {
        {"an added line arrives", "--append added", 1, original + "added\r\n", ""},
        {"accents come back in Windows-1252", "--accents", 1,
         original + "Cr\xe8me br\xfbl\xe9\x65 \x80 ?\r\n", ""},
        {"no change gives 0", "--sleep 10", 0, original, ""},
        {"a lost marker keeps the text", "--delete-marker", 0, original,
         "File format error. Can't load the text."},
        {"a NUL keeps the text", "--nul", 0, original, "File format error. Can't load the text."},
        {"a huge file keeps the text", "--grow 9000000", 0, original,
         "File format error. Can't load the text."},
        {"a removed file keeps the text", "--remove", 0, original, ""},
    };
    for (const auto& c : cases) {
        UseEditor(c.options);
        // Without this, lines recorded for the previous case could satisfy the checks below.
        std::remove(record.c_str());
        GlobalTextHandle text = NewText(original);
        int result = -1;
        auto boxes = tq::test::BoxesShownBy([&] { result = EditDescription(main, &text, 0); });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(TextOf(text), c.text) << c.what;
        EXPECT_EQ(boxes.size(), c.box.empty() ? 0u : 1u) << c.what;
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, c.box) << c.what;
        }
        const std::string file = RecordedLine("arg ");
        EXPECT_NE(file.find("KVR"), std::string::npos) << c.what << ": the file is the last argument";
        EXPECT_EQ(file.substr(file.size() - 4), ".txt") << c.what;
        // Only the owner may read or write the file while the editor has it.
        EXPECT_EQ(RecordedLine("mode "), "600") << c.what;
        struct stat st {};
        // stat has to fail: the file must be gone once the call returns, even in the cases where
        // the text was refused.
        EXPECT_NE(::stat(file.c_str(), &st), 0) << c.what << ": the file is removed";
        if (text != nullptr)
            FreeGlobalHandle(text);
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(ExternalEditor, TheProgramRepaintsWhileTheEditorRunsAndAMissingEditorSaysSo) {
    UseEditor("--sleep 700 --append later");
    // The timer callback has to convert to a plain function pointer, so it cannot capture the
    // window and reaches it through a static.
    static HWND painted = nullptr;
    painted = main;
    // Fires after 200 ms, well inside the editor's sleep of 700 ms. A timer without a window gets
    // an id chosen by the system, so the callback stops the id it is handed, not 91. Clearing the
    // log before invalidating means that a WM_PAINT found later was handled after this moment.
    SetTimer(nullptr, 91, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        tq::test::RecordingWindows::Get().log.clear();
        InvalidateRect(painted, nullptr, TRUE);
    });
    // An edit can also begin without a text: EditText has to allocate one for the added line and
    // store its handle here.
    GlobalTextHandle text = nullptr;
    EXPECT_EQ(EditText(main, &text, 0), 1);
    EXPECT_EQ(TextOf(text), "later\r\n");
    EXPECT_NE(rec().Last(WM_PAINT), nullptr) << "the main window was not repainted while the editor ran";
    FreeGlobalHandle(text);

    WriteAppIniString("TextEditorExe", "/nowhere/editor --wait");
    tq::ResetEditorSettingsState();
    text = NewText("kept");
    int result = -1;
    auto boxes = tq::test::BoxesShownBy([&] { result = EditDescription(main, &text, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TextOf(text), "kept");
    ASSERT_EQ(boxes.size(), 1u);
    // The message quotes the whole command line with its options, not just the program's path.
    EXPECT_EQ(boxes[0].text, "Can't execute the program /nowhere/editor --wait.");
    FreeGlobalHandle(text);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
