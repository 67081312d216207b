// A diagram library started for model tests: symbols, the object class registry with the
// tests' classes, and fresh model, naming and variable state around each test.
#pragma once

#include <string>

#include "diagram/diagram_model.h"
#include "diagram/object_names.h"
#include "foundation/object_lists.h"
#include "foundation/template_variables.h"
#include "platform/user/automation.h"
#include "tests/diagram/symbol_fixture.h"
#include "tests/diagram/test_object_classes.h"

namespace tq::test {

// Class ids of the tests' classes.
enum : DWORD {
    kModelClass = 1,
    kEntityClass = 4,
    kRelationshipClass = 7,
    kPropertyClass = 8,
    kPersonClass = 9,
    kNamelessClass = 10,
    kColumnClass = 11,
};

class ModelFixture : public SymbolFixture {
protected:
    void SetUp() override {
        SymbolFixture::SetUp();
        automation::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        tq::ResetDiagramModelState();
        tq::ResetObjectListState();
        ASSERT_EQ(StartObjectClassRegistry(), 1);
        StartObjectNaming();
        Register(kModelClass, IDS_TD_MODEL, IDS_TD_MODEL_CODE);
        Register(kEntityClass, IDS_TD_ENTITY, IDS_TD_ENTITY_CODE, 0, 1, 1);
        Register(kRelationshipClass, IDS_TD_RELATIONSHIP, IDS_TD_RELATIONSHIP_CODE, 0, 1, 1);
        Register(kPropertyClass, IDS_TD_PROPERTY, IDS_TD_PROPERTY);
        Register(kPersonClass, IDS_TD_PERSON, IDS_TD_PERSON, IDS_TD_PEOPLE);
        Register(kNamelessClass, 0, 0);
        Register(kColumnClass, IDS_TD_COLUMN, IDS_TD_COLUMN);
    }
    void TearDown() override {
        // Sub-models the test read or made besides the fixture's own.
        while (root_ != nullptr && root_->subModels.count > 0) {
            auto* other = static_cast<DiagramModel*>(GetPointerAt(&root_->subModels, 0));
            RemoveArrayElement(&root_->subModels, 0);
            if (other != sub_)
                FreeDiagramModel(other);
        }
        for (DiagramModel* model : {sub_, root_}) {
            if (model != nullptr) {
                UnloadDiagramModel(model);
                FreeDiagramModel(model);
            }
        }
        StopObjectClassRegistry();
        tq::ResetDiagramModelState();
        tq::ResetObjectListState();
        tq::ResetObjectNamingState();
        FreeVariables();
        automation::Reset();
        automation::SetFailureHandler(nullptr);
        SymbolFixture::TearDown();
    }

    static void Register(DWORD classId, WORD nameId, WORD codeId, WORD pluralId = 0, DWORD vowel = 0,
                         DWORD member = 0) {
        ObjectClassRecord r;
        InitObjectClassRecord(&r);
        r.classId = classId;
        r.nameStringId = nameId;
        r.codeStringId = codeId;
        r.pluralStringId = pluralId;
        r.startsWithVowel = vowel;
        r.subModelMember = member;
        ASSERT_EQ(RegisterObjectClass(&r), 1);
    }

    // The fixture's root model, freed with its objects after the test.
    DiagramModel* Root() {
        if (root_ == nullptr)
            root_ = CreateDiagramModel(0, 0, kModelClass);
        return root_;
    }
    // A sub-model of the root, freed after the test unless the test frees it.
    DiagramModel* Sub() {
        if (sub_ == nullptr) {
            sub_ = CreateDiagramModel(0, 0, kModelClass);
            AddSubModelToRoot(Root(), sub_);
        }
        return sub_;
    }
    void ForgetSub() { sub_ = nullptr; }

    static std::string Var(const char* name) {
        const TemplateVariable* v = FindVariable(name);
        return v != nullptr ? v->value.text : "<undefined>";
    }

private:
    DiagramModel* root_ = nullptr;
    DiagramModel* sub_ = nullptr;
};

}  // namespace tq::test
