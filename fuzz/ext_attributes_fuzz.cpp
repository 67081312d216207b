// Reads any bytes as the extended-attribute tables of a model file, loading them into an
// empty set and merging them into a filled one, and as an .exa definition file. Files come
// from other users: nothing may crash or over-read, no id may wrap its counter or the map
// offset, and every value kept must belong to an object of its definition's class.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diagram/ext_attributes/ext_attribute_sections.h"
#include "foundation/files/file_io.h"
#include "foundation/hash_table.h"
#include "foundation/object_pool.h"
#include "fuzz/fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "extended attributes fuzz: %s\n", what);
    std::abort();
}

void Check(ExtendedAttributeSet* set) {
    RewindAttributeDefinitions(set);
    while (AttributeDefinition* definition = NextAttributeDefinition(set)) {
        if (definition->id == 0 || definition->id > static_cast<DWORD>(kMaxExtAttributeId))
            Fail("a definition id out of range");
        RewindAttributeValues(definition);
        while (AttributeValue* value = NextAttributeValue(definition)) {
            if (value->object == nullptr || static_cast<DWORD>(value->object->classId) != definition->classId)
                Fail("a value of an object of another class");
        }
    }
    RewindConstants(set);
    while (ExtConstant* constant = NextConstant(set)) {
        if (constant->id == 0 || constant->id > static_cast<DWORD>(kMaxExtAttributeId))
            Fail("a constant id out of range");
    }
}

// A model of class 1 with two entities (class 4) and a link (class 7) between them.
struct Model {
    Model() {
        root = CreateDiagramModel(0, 0, 1);
        root->id = 900;
        GraphicObject* a = CreateModelObject(root, 4);
        GraphicObject* b = CreateModelObject(root, 4);
        GraphicObject* link = CreateLinkObject(root, 7, a, b);
        LONG id = 501;
        for (GraphicObject* object : {a, b, link}) {
            object->id = id;
            PutLoadIdObject2(id++, object);
        }
        set = CreateExtendedAttributeSet();
        AttachExtendedAttributeSet(set, root, "CDM");
        AddObjectType(set, 1, "Model", 1, 0);
        AddObjectType(set, 4, "Entity", 0, 0);
        AddObjectType(set, 7, "Link", 0, 1);
    }
    ~Model() {
        FreeExtendedAttributeSet(set);
        UnloadDiagramModel(root);
        FreeDiagramModel(root);
    }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    DiagramModel* root;
    ExtendedAttributeSet* set;
};

// One scratch file written over from its start each time: a file opened for replacement
// is synced to the disk when closed, far too slow for every input.
FileStream* Scratch() {
    static FileStream* stream = [] {
        const std::string path = tq::fuzz::ScratchPath("output.txt");
        char buf[tq::kPathChars];
        std::snprintf(buf, sizeof buf, "%s", path.c_str());
        return tq::fuzz::WriteBytes(path, nullptr, 0) ? OpenFileStream(nullptr, buf, kFileReadWrite)
                                                      : nullptr;
    }();
    return stream;
}

bool Start() {
    ObjectClassRecord record;
    InitObjectClassRecord(&record);
    for (DWORD id : {1u, 4u, 7u}) {
        record.classId = id;
        RegisterObjectClass(&record);
    }
    return InitObjectPools() != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    static const std::string path = tq::fuzz::ScratchPath("input.exa");
    if (!started || !tq::fuzz::WriteBytes(path, data, size))
        return 0;
    char buf[tq::kPathChars];
    std::snprintf(buf, sizeof buf, "%s", path.c_str());
    tq::ResetExtendedAttributeState();
    tq::ResetDiagramModelState();
    CreateLoadIdMaps();
    {
        Model model;
        if (FileStream* stream = OpenFileStream(nullptr, buf, kFileRead)) {
            LoadExtendedAttributeSections(nullptr, stream, model.set);
            CloseFileStream(stream);
        }
        Check(model.set);
        // Merged again into what was loaded, values included, asking and replacing.
        if (FileStream* stream = OpenFileStream(nullptr, buf, kFileRead)) {
            MergeExtendedAttributeSections(nullptr, stream, model.set, 1, 1, 1);
            CloseFileStream(stream);
        }
        Check(model.set);
        // As a definition file; MergeDefinitionFile adds only the INI write of its folder.
        if (FileStream* stream = OpenFileStream(nullptr, buf, kFileRead)) {
            if (IsExtendedAttributeFile(nullptr, stream, 0))
                MergeExtendedAttributeSections(nullptr, stream, model.set, 0, 0, 1);
            CloseFileStream(stream);
        }
        Check(model.set);
        if (FileStream* scratch = Scratch(); scratch != nullptr && SetStreamPosition(scratch, 0))
            WriteExtendedAttributeSections(nullptr, scratch, model.set);
    }
    FreeLoadIdMaps();
    return 0;
}
