// Object names: class words and plurals, display names with and without ends, the article
// words of the four kinds of class, and the message variables.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "diagram/model_names.h"
#include "foundation/build_switches.h"
#include "foundation/memory_block.h"
#include "foundation/string_resources.h"
#include "resources/diagram_ids.h"
#include "resources/text_editing_ids.h"
#include "tests/diagram/model_fixture.h"

namespace tq::test {
namespace {

using ObjectNamesTest = ModelFixture;

TEST_F(ObjectNamesTest, PluralsOfClassNames) {
    struct Case {
        DWORD classId;
        const char* plural;
        int result;
    } cases[] = {
        {kEntityClass, "Entities", 1}, {kPropertyClass, "Properties", 1}, {kColumnClass, "Columns", 1},
        {kPersonClass, "People", 1},   {kNamelessClass, "", 0},           {77, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        // The buffer starts with junk so that the two failing cases also prove that the text is
        // emptied and not merely left alone.
        char plural[40] = "junk";
        EXPECT_EQ(GetClassPluralName(c.classId, plural), c.result);
        EXPECT_STREQ(plural, c.plural);
    }
}

TEST_F(ObjectNamesTest, DisplayNames) {
    DiagramModel* root = Root();
    GraphicObject* a = CreateModelObject(root, kEntityClass);
    GraphicObject* b = CreateModelObject(root, kEntityClass);
    GraphicObject* rel = CreateLinkObject(root, kRelationshipClass, a, b);
    // A column has only its first end; the second is null. With ends, its display name is
    // therefore the owner and the name joined by a dot, not the "between" form.
    GraphicObject* column = CreateLinkObject(root, kColumnClass, a, nullptr);
    GraphicObject* unnamed = CreateModelObject(root, kPropertyClass);
    SetObjectName(a, "Client");
    SetObjectName(b, "Order");
    SetObjectName(rel, "Places");
    SetObjectName(column, "Id");
    SetObjectName(unnamed, "");
    // An object with an empty name is shown by its file number instead, without quotes.
    unnamed->fileNumber = 7;
    struct Case {
        GraphicObject* object;
        int withEnds;
        int english;
        const char* text;
    } cases[] = {
        {unnamed, 1, 1, "Property  #7"},
        {a, 1, 1, "Entity \"Client\""},
        {rel, 0, 1, "Relationship \"Places\""},
        {rel, 1, 1, "Relationship \"Places\" between Entity \"Client\" and Entity \"Order\""},
        {rel, 1, 0, "Relationship \"Places\" entre Entity \"Client\" et Entity \"Order\""},
        {column, 1, 1, "Column \"Client\".\"Id\""},
        {column, 0, 1, "Column \"Id\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The edition changes only the joining words, "between" and "and" or "entre" and "et"; the
        // class words stay the same. The last case is an English one, so the switch is left on
        // English.
        tq::SetEnglishEdition(c.english);
        std::string text = "junk";
        EXPECT_EQ(FormatObjectDisplayName(c.object, &text, c.withEnds), 1);
        EXPECT_EQ(text, c.text);
    }
    // A null object returns 0, and the null text pointer shows that nothing is written in that
    // case.
    EXPECT_EQ(FormatObjectDisplayName(nullptr, nullptr, 0), 0);
}

// The first letter and the gender choose the column; the capitalised twins follow.
TEST_F(ObjectNamesTest, ArticleWordsOfTheFourKindsOfClass) {
    // Gender and first letter are tried in all four combinations, but the English words expected
    // here depend only on the first letter: "an" before a vowel, "a" otherwise.
    struct Case {
        DWORD masculine;
        DWORD vowel;
        const char* one;
        const char* cone;
    } cases[] = {
        {1, 1, "an", "An"},
        {1, 0, "a", "A"},
        {0, 1, "an", "An"},
        {0, 0, "a", "A"},
    };
    DWORD classId = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(classId);
        ObjectClassRecord r;
        InitObjectClassRecord(&r);
        // Each case registers a class of its own, 201 to 204, so no case meets the flags of an
        // earlier one.
        r.classId = ++classId;
        r.nameStringId = IDS_TD_ENTITY;
        r.isMasculine = c.masculine;
        r.startsWithVowel = c.vowel;
        ASSERT_EQ(RegisterObjectClass(&r), 1);
        SetClassMessageVariables(classId);
        EXPECT_EQ(Var("@ONE"), c.one);
        EXPECT_EQ(Var("@CONE"), c.cone);
        EXPECT_EQ(Var("@THE"), "the");
        EXPECT_EQ(Var("@CTHE"), "The");
        EXPECT_EQ(Var("@OFTHE"), "of the");
        EXPECT_EQ(Var("@NEW"), "new");
        EXPECT_EQ(Var("@CTHIS"), "This");
        EXPECT_EQ(Var("@CURR"), "current");
        EXPECT_EQ(Var("@CLSSNAME"), "Entity");
    }
}

TEST_F(ObjectNamesTest, MessageVariablesOfObjectsAndClasses) {
    DiagramModel* root = Root();
    GraphicObject* object = CreateModelObject(root, kEntityClass);
    SetObjectVariables(object);
    // The object was never named by the test, so this is the default name made from the class word
    // and the object's id.
    EXPECT_EQ(Var("@OBJTNAME"), "Entity_1");
    EXPECT_EQ(Var("@OBJTCODE"), "ENTITY_1");
    // A text passed in takes the place of the object's own name, while the null code below falls
    // back to the object's own code.
    SetObjectNameVariables(object, "Given");
    EXPECT_EQ(Var("@OBJTNAME"), "Given");
    SetObjectCodeVariables(object, nullptr);
    EXPECT_EQ(Var("@OBJTCODE"), "ENTITY_1");
    SetPluralMessageVariable(kEntityClass);
    EXPECT_EQ(Var("@PLURAL"), "Entities");
    // Sets the name variable back from "Given" to the object's own name, which the captions below
    // contain. The plural set just before is still in force.
    SetObjectVariables(object);
    for (auto [id, text] :
         {std::pair{IDS_LIST_OF_PLURAL_OF_OBJECT, " List of Entities of the Entity : Entity_1 "},
          std::pair{IDS_OBJECT_DESCRIPTION_CAPTION, " Description of the Entity : Entity_1 "}}) {
        char* expanded = LoadExpandedString(id);
        EXPECT_STREQ(expanded, text);
        // The expanded string is a block of its own that the caller has to free.
        FreeBlock(expanded);
    }

    // Without a text, the class variables stay as they are too, so a message never pairs a new
    // class with an old name.
    SetClassAndNameVariables(kPropertyClass, nullptr);
    SetClassAndCodeVariables(kPropertyClass, nullptr);
    EXPECT_EQ(Var("@CLSSNAME"), "Entity") << "without a name nothing changes";
    EXPECT_EQ(Var("@OBJTNAME"), "Entity_1");
    SetClassAndNameVariables(kPropertyClass, "Weight");
    EXPECT_EQ(Var("@CLSSNAME"), "Property");
    EXPECT_EQ(Var("@OBJTNAME"), "Weight");
    SetClassMessageVariables(77);
    EXPECT_EQ(Var("@CLSSNAME"), "") << "an unregistered class has no name";
}

// The caption names the object through its class words; an edit marks it modified, a
// cancelled one leaves it as it was.
TEST_F(ObjectNamesTest, EditingTheDescriptionMarksTheObjectModified) {
    DiagramModel* root = Root();
    GraphicObject* object = CreateModelObject(root, kEntityClass);
    // The cancelled pass has to come first: once a description has been saved, the object would no
    // longer be without one and the last check of the cancelled pass would fail.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        // Object and model both start each pass unmodified, so a mark found afterwards comes from
        // this edit.
        object->status = 0;
        SetDiagramModified(root, 0);
        std::string caption;
        automation::OnDialogOpen(IDD_EDIT_DESCRIPTION, [&](HWND dialog) {
            char text[128] = {};
            GetWindowText(dialog, text, sizeof text);
            caption = text;
            automation::SetField(dialog, IDC_TEXT_EDIT, "Who buys");
            automation::PressButton(dialog, save ? IDC_TEXT_OK : IDCANCEL);
        });
        // The result is 1 for a saved and for a cancelled edit alike, so only the marks and the
        // description tell them apart. The name passed in goes into the caption in place of the
        // object's own.
        EXPECT_EQ(EditObjectDescription(nullptr, object, IDS_OBJECT_DESCRIPTION_CAPTION, "Given"), 1);
        EXPECT_EQ(caption, " Description of the Entity : Given ");
        EXPECT_EQ(object->status & MODEL_OBJECT_MODIFIED, save ? MODEL_OBJECT_MODIFIED : 0u);
        EXPECT_EQ(IsDiagramModified(root), save ? DIAGRAM_MODEL_CHANGED : 0u);
        EXPECT_EQ(object->description != nullptr, save);
    }
    EXPECT_EQ(EditObjectAnnotation(nullptr, nullptr, IDS_OBJECT_ANNOTATION_CAPTION, nullptr), 0);
}

// Default names keep the id whole when the class text fills the field.
TEST_F(ObjectNamesTest, DefaultNamesKeepTheirId) {
    Register(300, IDS_TD_LONG_CODE, IDS_TD_LONG_CODE);
    DiagramModel* root = Root();
    // New objects take the next id, so this one gets 4322, long enough to compete with the class
    // text for room.
    root->lastObjectId = 4321;
    GraphicObject* object = CreateModelObject(root, 300);
    // 25 letters, the underscore and 4 digits make 30 characters. The class text gives way to the
    // id, since a shortened id could make two default names equal.
    EXPECT_STREQ(object->name, "ABCDEFGHIJKLMNOPQRSTUVWXY_4322");
    EXPECT_STREQ(object->code, "ABCDEFGHIJKLMNOPQRSTUVWXY_4322");
}

}  // namespace
}  // namespace tq::test
