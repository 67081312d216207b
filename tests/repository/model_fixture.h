// A dictionary with a project "Sales" and three users besides the administrator: a writer
// (level 1), a second writer and a reader (level 0), for the tests of models and their
// sub-models. The acting user is chosen per step.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary_db/password_encoding.h"
#include "foundation/messages/messages_window.h"
#include "foundation/string_utils.h"
#include "platform/kernel/memory.h"
#include "platform/user/automation.h"
#include "repository/models.h"
#include "repository/projects.h"
#include "repository/run_context.h"
#include "resources/messages_window_ids.h"
#include "tests/dictionary_db/dictionary_fixture.h"

namespace tq::test {

inline std::string TextOf(HGLOBAL text) {
    if (text == nullptr) {
        return "<none>";
    }
    std::string s(static_cast<const char*>(GlobalLock(text)));
    GlobalUnlock(text);
    return s;
}

// The Messages window's text, lines joined by "\n"; empty when it is not open.
inline std::string MessagesText() {
    HWND edit = GetDlgItem(GetMessagesDialog(), IDC_MESSAGES_EDIT);
    if (edit == nullptr) {
        return "";
    }
    std::string text(static_cast<size_t>(GetWindowTextLength(edit)), '\0');
    GetWindowText(edit, text.data(), static_cast<int>(text.size() + 1));
    std::string joined;
    for (char c : text) {
        if (c != '\r') {
            joined += c;
        }
    }
    return joined;
}

// The lines of the text that start with "Warning: ", in their order.
inline std::vector<std::string> WarningLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = text.find("Warning: "); at != std::string::npos;
         at = text.find("Warning: ", at + 1)) {
        lines.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return lines;
}

inline ModelFileHeader ModelHeader(const char* name, const char* code, LONG projectId,
                                   LONG modelClass = kConceptualModelClass) {
    ModelFileHeader m{};
    CopyStringN(m.name, name, 30);
    CopyStringN(m.code, code, 30);
    m.projectId = projectId;
    m.classId = modelClass;
    return m;
}

class ModelTest : public DictionaryTest {
protected:
    void SetUp() override {
        DictionaryTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        writerId = AddUser("writer", 1);
        otherId = AddUser("other", 1);
        readerId = AddUser("reader", 0);
        ActAs("admin");
        adminId = GetActingDictionaryUser()->id;
        ProjectRecord p{};
        CopyStringN(p.name, "Sales", 30);
        CopyStringN(p.code, "SAL", 30);
        ASSERT_EQ(InsertProject(nullptr, &p), 1);
        ASSERT_TRUE(CommitTransaction(nullptr));
        projectId = p.id;
        ClearMessagesWindow();
    }
    void TearDown() override {
        RollbackTransaction(nullptr);
        automation::ClearAnswers();
        CloseMessagesWindow(false);
        ClearMessagesWindow();
        DictionaryTest::TearDown();
    }
    static std::int32_t AddUser(const char* name, std::int16_t level) {
        UserRecord u{};
        std::snprintf(u.NAME, sizeof u.NAME, "%s", name);
        std::snprintf(u.PSWD, sizeof u.PSWD, "%s", "w");
        EncodeUserPassword(u.PSWD);
        u.LEVL = level;
        EXPECT_TRUE(InsertDictionaryUserRow(nullptr, &u));
        EXPECT_TRUE(CommitTransaction(nullptr));
        return u.id;
    }
    static void ActAs(const char* who) {
        const bool admin = std::strcmp(who, "admin") == 0;
        ASSERT_EQ(CheckDictionaryLogin(nullptr, who, admin ? kAdminPassword : "w", FALSE, FALSE), 0);
    }
    // A model of the project, written by the acting user and owned by ownerId (0: as is).
    LONG AddModel(const char* name, const char* code, LONG modelClass = kConceptualModelClass,
                  LONG ownerId = 0) {
        ModelFileHeader m = ModelHeader(name, code, projectId, modelClass);
        EXPECT_EQ(InsertModel(nullptr, &m), 1);
        if (ownerId != 0) {
            EXPECT_EQ(SetModelOwner(nullptr, m.id, ownerId), 1);
        }
        return m.id;
    }
    static std::string Id(LONG id) { return std::to_string(id); }

    std::int32_t adminId = 0, writerId = 0, otherId = 0, readerId = 0;
    LONG projectId = 0;
};

}  // namespace tq::test
