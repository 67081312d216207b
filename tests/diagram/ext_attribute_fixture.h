// A diagram model with an extended-attribute set over three object types: the model class
// (its attributes belong to the model itself), entities, and relationships shown with
// their first end. A few objects of each, fresh id counters and options around each test.
#pragma once

#include <cstring>

#include "diagram/ext_attributes/ext_attributes.h"
#include "tests/diagram/model_fixture.h"

namespace tq::test {

class ExtAttributeFixture : public ModelFixture {
public:
    void SetUp() override {
        ModelFixture::SetUp();
        tq::ResetExtendedAttributeState();
        set_ = CreateExtendedAttributeSet();
        ASSERT_NE(set_, nullptr);
        AttachExtendedAttributeSet(set_, Root(), "CDM");
        AddObjectType(set_, kModelClass, "Model", 1, 0);
        AddObjectType(set_, kEntityClass, "Entity", 0, 0);
        AddObjectType(set_, kRelationshipClass, "Relationship", 0, 1);
        customer_ = Named(CreateModelObject(Root(), kEntityClass), "Customer", "CUST");
        order_ = Named(CreateModelObject(Root(), kEntityClass), "Order", "ORD");
        places_ = Named(CreateLinkObject(Root(), kRelationshipClass, customer_, order_), "Places", "PLC");
    }
    void TearDown() override {
        FreeExtendedAttributeSet(set_);
        tq::ResetExtendedAttributeState();
        ModelFixture::TearDown();
    }

    static GraphicObject* Named(GraphicObject* object, const char* name, const char* code) {
        if (object != nullptr) {
            std::strcpy(object->name, name);
            std::strcpy(object->code, code);
        }
        return object;
    }

    ExtConstant* Constant(const char* name, const char* type, const char* value) {
        ExtConstant* c = CreateConstant(set_);
        std::strcpy(c->name, name);
        std::strcpy(c->type, type);
        std::strcpy(c->value, value);
        return c;
    }
    AttributeDefinition* Definition(DWORD classId, const char* name, const char* type, const char* def) {
        AttributeDefinition* d = CreateAttributeDefinition(set_);
        d->classId = classId;
        std::strcpy(d->name, name);
        std::strcpy(d->type, type);
        std::strcpy(d->defaultValue, def);
        return d;
    }
    // Records as they would be after a load: no longer new.
    static void Stored(DWORD& state) { state &= ~EXT_ATTRIBUTE_NEW; }

    LONG LiveConstants() {
        LONG n = 0;
        RewindConstants(set_);
        while (NextConstant(set_) != nullptr)
            ++n;
        return n;
    }

    ExtendedAttributeSet* set_ = nullptr;
    GraphicObject* customer_ = nullptr;
    GraphicObject* order_ = nullptr;
    GraphicObject* places_ = nullptr;
};

}  // namespace tq::test
