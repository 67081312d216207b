// What each table of the dictionary holds, for the invariant checks: what every number column
// names (every number column of the schema is listed, `UnlistedNumberColumns` tells one that
// is not), how a row's model is found, the class table of each object class and the keys
// that no two rows share.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tq::test::invariants {

// What a number column holds.
enum class Names {
    // CheckNumberColumns skips a column listed so; the entry still counts as listed for
    // UnlistedNumberColumns. EXAV.OBJT and SUBO.OBJT do name something, but their rule needs a
    // second row, so CheckSideRows tests them.
    Nothing,    // a count, flag, size, colour, number carried for the modelling program
    // Skipped by CheckNumberColumns too, as a row's own id has nothing to be looked up in. For the
    // class tables, CheckObjectRows tests that this id has its OBJT row.
    Key,        // the row's own id
    // The id must be found in OBJT, with the same MODL as the row that names it and with a CLSS
    // among `classes`.
    Object,     // an object of one of `classes` (any when empty) of the row's model
    // Tested for existence alone, as this column is often the very one that tells the row's model.
    Model,      // a model
    // The SUBM row must exist and its MODL must equal the model of the naming row.
    Submodel,   // a sub-model of the row's model
    Project,    // a project
    // An id of a QEUS row. Users belong to no model, so existence is the whole test.
    User,       // a dictionary user
    // A BLBJ row with BTYP 1 and the naming row's model. ModelOfRow gives 0 for a PROJ row, so the
    // texts of a project must have MODL 0, which is why BLBJ.MODL may be 0.
    Text,       // a long text of the row's model
    // The same test as for Text, but with BTYP 2.
    Binary,     // a long binary value (a diagram) of the row's model
    Attribute,  // an extended attribute of the row's model
    // Used by TXTS.BLBJ. The model is not compared, as a segment takes its model from this same
    // BLBJ row.
    Blob,       // the long value a segment belongs to
};

// An aggregate filled by position: {table, column, names} is a reference that must be set, and
// {table, column, names, {}, true} one that may be 0. The empty braces are needed there to reach
// `none`.
struct NumberColumn {
    const char* table;
    const char* column;
    Names names;
    // Read for Names::Object alone. With {2}, a domain of class 2 fits and a data item of class 3
    // is reported.
    std::vector<int> classes = {};
    // A NULL cell reads as "" and so as the number 0, which means that this flag lets NULL pass as
    // well. When it is false, 0 is looked up like any other id and reported if no such row exists.
    bool none = false;  // 0 names nothing, and may
};

// How a row's model is found: a column of its own, the OBJT row its key names, or the row
// another table's column names.
struct RowModel {
    const char* table;
    // Holds the model's id itself when `via` is null, otherwise the id of the row to ask for its
    // model.
    const char* column;
    const char* via = nullptr;  // "OBJT", "SUBM" or "BLBJ": the model of the row it names
};

// ModelOfRow searches this list before the class tables and stops at the first entry for a table,
// so a table needs one entry here at most. A table found neither here nor in ClassTables counts as
// having model 0.
inline const std::vector<RowModel>& RowModels() {
    // MODL names itself, since its key is the model's id. A SUBO row takes two steps: with SUBM=3,
    // and sub-model 3 having MODL=5, its model is 5. A TXTS row goes the same way through its BLBJ
    // row.
    static const std::vector<RowModel> m = {
        {"OBJT", "MODL"},         {"MODL", "MODL"},         {"MPDMODL", "MODL"}, {"SUBM", "MODL"},
        {"CNST", "MODL"},         {"EXAT", "MODL"},         {"EXAV", "MODL"},    {"FONT", "MODL"},
        {"PENS", "MODL"},         {"BRSH", "MODL"},         {"PROP", "MODL"},    {"REDO", "MODL"},
        {"BLBJ", "MODL"},         {"GXNEDIT", "MODL"},      {"GXNFRMT", "MODL"}, {"GXNVALD", "MODL"},
        {"SUBO", "SUBM", "SUBM"}, {"TXTS", "BLBJ", "BLBJ"},
    };
    return m;
}

// The class table of each class that has one, and its key.
struct ClassTable {
    // The value of CLSS in the OBJT rows of this class.
    int classId;
    const char* table;
    // The column of `table` that holds the object's id, the same number as OBJT.OBJT, so its value
    // can be handed straight to Dictionary::FindObject.
    const char* key;
    const char* kind;  // as a message names it
};

// Classes 1 and 33 are the models themselves and have no entry; 12 and 37 have none either, and
// ClassOfModel refuses both. A table must stand in one entry alone, as ModelOfRow and RowName stop
// at the first match. Each class used in ObjectKeys must be here, because CheckKeys uses the entry
// it finds without testing for null.
inline const std::vector<ClassTable>& ClassTables() {
    static const std::vector<ClassTable> t = {
        {2, "MCDDOMN", "DOMN", "domain"},
        {3, "MCDINFO", "INFO", "data item"},
        {4, "MCDENTT", "ENTT", "entity"},
        {5, "MCDASSC", "ASSC", "association"},
        {6, "MCDLINK", "LNKN", "link"},
        {7, "MCDRLSH", "RLSH", "relationship"},
        {8, "MCDPENT", "PENT", "entity property"},
        {9, "MCDPASS", "PASS", "association property"},
        {10, "MCDINHR", "INHR", "inheritance"},
        {11, "MCDLINH", "LINH", "inheritance link"},
        {13, "MCDRULE", "RULS", "rule"},
        {34, "MPDTABL", "TABL", "table"},
        {35, "MPDCOLN", "COLN", "column"},
        {36, "MPDREFR", "REFR", "reference"},
        {38, "MPDCREF", "CREF", "reference couple"},
        {39, "MPDINDX", "INDX", "index"},
        {40, "MPDCIDX", "CIDX", "index column"},
        {41, "MPDDOMN", "DOMN", "domain"},
        {42, "MPDAKEY", "AKEY", "alternate key"},
        {43, "MPDCKEY", "CKEY", "key column"},
        {44, "MPDPRCD", "PRCD", "procedure"},
        {45, "MPDTRGR", "TRGR", "trigger"},
        {46, "MPDVIWS", "VIWS", "view"},
        {47, "MPDRULE", "RULS", "rule"},
        {48, "MPDTSPC", "TSPC", "tablespace"},
        {49, "MPDSTOR", "STOR", "storage"},
    };
    return t;
}

// A linear search. The pointer leads into the static list of ClassTables, so it stays valid after
// the call; null means a class without a table, such as 1 or 12.
inline const ClassTable* ClassTableOf(int classId) {
    for (const ClassTable& t : ClassTables()) {
        if (t.classId == classId) {
            return &t;
        }
    }
    return nullptr;
}

// The model classes are answered first because ClassTables does not hold them; an extended
// attribute can be of such a class, and its message needs a word for it. 4 gives "entity", 33
// gives "model" and 12 gives "class 12".
inline std::string KindOf(int classId) {
    if (classId == 1 || classId == 33) {
        return "model";
    }
    const ClassTable* t = ClassTableOf(classId);
    return t != nullptr ? t->kind : "class " + std::to_string(classId);
}

// The classes of a model's objects by the model's class, and those that belong to sub-models.
inline bool ClassOfModel(int modelClass, int classId) {
    // A model of class 1 takes 2 to 13 without 12, one of class 33 takes 34 to 49 without 37, and
    // a model of any other class takes nothing. So an entity (4) in a model of class 33 gives
    // false. A class added to ClassTables must also fall in these ranges, or CheckObjectRows
    // reports its objects.
    return modelClass == 1 ? classId >= 2 && classId <= 13 && classId != 12
                           : modelClass == 33 && classId >= 34 && classId <= 49 && classId != 37;
}
// By ClassTables these are entity, association, link, relationship, inheritance, inheritance link,
// table, reference and view. A column (35) is not among them, so a SUBO row that names one is
// reported by CheckSideRows.
inline bool SubmodelMemberClass(int classId) {
    static const std::set<int> members = {4, 5, 6, 7, 10, 11, 34, 36, 46};
    return members.count(classId) != 0;
}

// Every number column of the dictionary and what it names.
inline const std::vector<NumberColumn>& NumberColumns() {
    using N = Names;
    // Names are in capitals because the schema's names are raised by Upper before they are
    // compared; a name in small letters would match no column. The order of entries does not
    // matter, since the breaks are sorted at the end. MCDINFO.DOMN with {2}, true may be 0 or a
    // domain of class 2, while MPDCOLN.DOMN wants class 41. GXNFRMT.GENE has an empty class list,
    // so an object of any class in the same model fits.
    static const std::vector<NumberColumn> c = {
        {"QEUS", "QEUS", N::Key},
        {"QEUS", "LEVL", N::Nothing},
        {"QEUS", "LCKD", N::Nothing},
        {"BLBJ", "BLBJ", N::Key},
        {"BLBJ", "BTYP", N::Nothing},
        {"BLBJ", "MODL", N::Model, {}, true},
        {"BLBJ", "TLEN", N::Nothing},
        {"BLBJ", "SLEN", N::Nothing},
        {"BLBJ", "NSEG", N::Nothing},
        {"BRSH", "BRSH", N::Key},
        {"BRSH", "MODL", N::Model},
        {"BRSH", "BCLR", N::Nothing},
        {"BRSH", "BSTY", N::Nothing},
        {"BRSH", "BHAT", N::Nothing},
        {"CNST", "MODL", N::Model},
        {"CNST", "CNST", N::Key},
        {"CNST", "RSRV", N::Nothing},
        {"CNST", "CUSR", N::User, {}, true},
        {"CNST", "MUSR", N::User, {}, true},
        {"EXAT", "MODL", N::Model},
        {"EXAT", "EXAT", N::Key},
        {"EXAT", "CLSS", N::Nothing},
        {"EXAT", "RSRV", N::Nothing},
        {"EXAT", "CUSR", N::User, {}, true},
        {"EXAT", "MUSR", N::User, {}, true},
        {"EXAV", "MODL", N::Model},
        {"EXAV", "EXAV", N::Key},
        // The object of the attribute's class, or the model: checked with the attribute.
        {"EXAV", "EXAT", N::Attribute},
        {"EXAV", "OBJT", N::Nothing},
        {"EXAV", "CUSR", N::User, {}, true},
        {"EXAV", "MUSR", N::User, {}, true},
        {"FONT", "FONT", N::Key},
        {"FONT", "MODL", N::Model},
        {"FONT", "FSIZ", N::Nothing},
        {"FONT", "FSTY", N::Nothing},
        // Object locks are never taken.
        {"LCKO", "OBJT", N::Nothing},
        {"LCKO", "CLSS", N::Nothing},
        {"LCKO", "LUSR", N::Nothing},
        {"MCDASSC", "ASSC", N::Key},
        {"MCDASSC", "GENE", N::Nothing},
        {"MCDASSC", "NBRC", N::Nothing},
        {"MCDDOMN", "DOMN", N::Key},
        {"MCDDOMN", "MLEN", N::Nothing},
        {"MCDDOMN", "PREC", N::Nothing},
        {"MCDDOMN", "UPPR", N::Nothing},
        {"MCDDOMN", "LOWR", N::Nothing},
        {"MCDDOMN", "NMDF", N::Nothing},
        {"MCDDOMN", "VALS", N::Text, {}, true},
        {"MCDDOMN", "CRUL", N::Text, {}, true},
        {"MCDDOMN", "SRUL", N::Text, {}, true},
        {"MCDENTT", "ENTT", N::Key},
        {"MCDENTT", "GENE", N::Nothing},
        {"MCDENTT", "NBRC", N::Nothing},
        {"MCDINFO", "INFO", N::Key},
        {"MCDINFO", "MLEN", N::Nothing},
        {"MCDINFO", "PREC", N::Nothing},
        {"MCDINFO", "DOMN", N::Object, {2}, true},
        {"MCDINFO", "UPPR", N::Nothing},
        {"MCDINFO", "LOWR", N::Nothing},
        {"MCDINFO", "NMDF", N::Nothing},
        {"MCDINFO", "VALS", N::Text, {}, true},
        {"MCDINFO", "CRUL", N::Text, {}, true},
        {"MCDINFO", "SRUL", N::Text, {}, true},
        {"MCDINHR", "INHR", N::Key},
        {"MCDINHR", "ENTT", N::Object, {4}},
        {"MCDINHR", "EXCL", N::Nothing},
        {"MCDINHR", "INHA", N::Nothing},
        {"MCDINHR", "MLEN", N::Nothing},
        {"MCDLINH", "LINH", N::Key},
        {"MCDLINH", "ENTT", N::Object, {4}},
        {"MCDLINH", "INHR", N::Object, {10}},
        {"MCDLINK", "LNKN", N::Key},
        {"MCDLINK", "ENTT", N::Object, {4}},
        {"MCDLINK", "ASSC", N::Object, {5}},
        {"MCDLINK", "RELT", N::Nothing},
        {"MCDPASS", "PASS", N::Key},
        {"MCDPASS", "ASSC", N::Object, {5}},
        {"MCDPASS", "INFO", N::Object, {3}},
        {"MCDPASS", "MAND", N::Nothing},
        {"MCDPASS", "DISP", N::Nothing},
        {"MCDPENT", "PENT", N::Key},
        {"MCDPENT", "ENTT", N::Object, {4}},
        {"MCDPENT", "INFO", N::Object, {3}},
        {"MCDPENT", "IDTF", N::Nothing},
        {"MCDPENT", "MAND", N::Nothing},
        {"MCDPENT", "DISP", N::Nothing},
        {"MCDRLSH", "RLSH", N::Key},
        {"MCDRLSH", "ENT1", N::Object, {4}},
        {"MCDRLSH", "ENT2", N::Object, {4}},
        {"MCDRLSH", "RELT", N::Nothing},
        {"MCDRLSH", "GENE", N::Nothing},
        {"MCDRLSH", "NBRC", N::Nothing},
        {"MCDRLSH", "MND1", N::Nothing},
        {"MCDRLSH", "MNY1", N::Nothing},
        {"MCDRLSH", "MND2", N::Nothing},
        {"MCDRLSH", "MNY2", N::Nothing},
        {"MCDRULE", "RULS", N::Key},
        {"MCDRULE", "TRUL", N::Nothing},
        {"MCDRULE", "FLAG", N::Nothing},
        {"MCDRULE", "CEXP", N::Text, {}, true},
        {"MCDRULE", "SEXP", N::Text, {}, true},
        {"MCDRULE", "LOBJ", N::Text, {}, true},
        {"MODL", "MODL", N::Key},
        {"MODL", "PROJ", N::Project},
        {"MODL", "MCLS", N::Nothing},
        {"MODL", "CUSR", N::User, {}, true},
        {"MODL", "MUSR", N::User, {}, true},
        {"MODL", "DSCR", N::Text, {}, true},
        {"MODL", "ANNT", N::Text, {}, true},
        {"MODL", "GRPH", N::Binary, {}, true},
        {"MPDAKEY", "AKEY", N::Key},
        {"MPDAKEY", "TABL", N::Object, {34}},
        {"MPDAKEY", "OPTS", N::Text, {}, true},
        {"MPDCIDX", "CIDX", N::Key},
        {"MPDCIDX", "INDX", N::Object, {39}},
        {"MPDCIDX", "COLN", N::Object, {35}},
        {"MPDCIDX", "ASCD", N::Nothing},
        {"MPDCKEY", "CKEY", N::Key},
        {"MPDCKEY", "AKEY", N::Object, {42}},
        {"MPDCKEY", "COLN", N::Object, {35}},
        {"MPDCOLN", "COLN", N::Key},
        {"MPDCOLN", "TABL", N::Object, {34}},
        {"MPDCOLN", "DOMN", N::Object, {41}, true},
        {"MPDCOLN", "MLEN", N::Nothing},
        {"MPDCOLN", "PREC", N::Nothing},
        {"MPDCOLN", "UPPR", N::Nothing},
        {"MPDCOLN", "LOWR", N::Nothing},
        {"MPDCOLN", "NMDF", N::Nothing},
        {"MPDCOLN", "PRIM", N::Nothing},
        {"MPDCOLN", "FORN", N::Nothing},
        {"MPDCOLN", "MAND", N::Nothing},
        {"MPDCOLN", "DISP", N::Nothing},
        {"MPDCOLN", "TOBJ", N::Nothing},
        {"MPDCOLN", "SOID", N::Nothing},
        {"MPDCOLN", "VALS", N::Text, {}, true},
        {"MPDCOLN", "CRUL", N::Text, {}, true},
        {"MPDCOLN", "SRUL", N::Text, {}, true},
        {"MPDCREF", "CREF", N::Key},
        {"MPDCREF", "REFR", N::Object, {36}},
        {"MPDCREF", "SRCE", N::Object, {35}},
        {"MPDCREF", "TRGT", N::Object, {35}},
        {"MPDDOMN", "DOMN", N::Key},
        {"MPDDOMN", "MLEN", N::Nothing},
        {"MPDDOMN", "PREC", N::Nothing},
        {"MPDDOMN", "UPPR", N::Nothing},
        {"MPDDOMN", "LOWR", N::Nothing},
        {"MPDDOMN", "NMDF", N::Nothing},
        {"MPDDOMN", "SOID", N::Nothing},
        {"MPDDOMN", "VALS", N::Text, {}, true},
        {"MPDDOMN", "CRUL", N::Text, {}, true},
        {"MPDDOMN", "SRUL", N::Text, {}, true},
        {"MPDINDX", "INDX", N::Key},
        {"MPDINDX", "TABL", N::Object, {34}},
        {"MPDINDX", "PRIM", N::Nothing},
        {"MPDINDX", "FORN", N::Nothing},
        {"MPDINDX", "UNIQ", N::Nothing},
        {"MPDINDX", "CLUS", N::Nothing},
        {"MPDINDX", "OPTT", N::Text, {}, true},
        {"MPDMODL", "MODL", N::Model},
        {"MPDMODL", "HEAD", N::Text, {}, true},
        {"MPDMODL", "FOOT", N::Text, {}, true},
        {"MPDMODL", "OPTT", N::Text, {}, true},
        {"MPDMODL", "TAGL", N::Nothing},
        {"MPDPRCD", "PRCD", N::Key},
        {"MPDPRCD", "TXTS", N::Text, {}, true},
        {"MPDPRCD", "FUNC", N::Nothing},
        {"MPDREFR", "REFR", N::Key},
        {"MPDREFR", "SRCE", N::Object, {34}},
        {"MPDREFR", "TRGT", N::Object, {34}},
        {"MPDREFR", "URUL", N::Nothing},
        {"MPDREFR", "DRUL", N::Nothing},
        {"MPDREFR", "MAND", N::Nothing},
        {"MPDREFR", "CPRT", N::Nothing},
        {"MPDREFR", "TOBJ", N::Nothing},
        {"MPDREFR", "SOID", N::Nothing},
        {"MPDRULE", "RULS", N::Key},
        {"MPDRULE", "TRUL", N::Nothing},
        {"MPDRULE", "FLAG", N::Nothing},
        {"MPDRULE", "CEXP", N::Text, {}, true},
        {"MPDRULE", "SEXP", N::Text, {}, true},
        {"MPDRULE", "LOBJ", N::Text, {}, true},
        {"MPDRULE", "SOID", N::Nothing},
        {"MPDSTOR", "STOR", N::Key},
        {"MPDSTOR", "OPTS", N::Text, {}, true},
        {"MPDTABL", "TABL", N::Key},
        {"MPDTABL", "NBRC", N::Nothing},
        {"MPDTABL", "TOBJ", N::Nothing},
        {"MPDTABL", "SOID", N::Nothing},
        {"MPDTABL", "OPTT", N::Text, {}, true},
        {"MPDTABL", "PKOP", N::Text, {}, true},
        {"MPDTRGR", "TRGR", N::Key},
        {"MPDTRGR", "TABL", N::Object, {34}, true},
        {"MPDTRGR", "ALWS", N::Nothing},
        {"MPDTRGR", "TXTS", N::Text, {}, true},
        {"MPDTSPC", "TSPC", N::Key},
        {"MPDTSPC", "OPTS", N::Text, {}, true},
        {"MPDVIWS", "VIWS", N::Key},
        {"MPDVIWS", "LOBJ", N::Text, {}, true},
        {"MPDVIWS", "QURY", N::Text, {}, true},
        {"MPDVIWS", "UPDT", N::Nothing},
        {"MPDVIWS", "GENE", N::Nothing},
        {"MPDVIWS", "CHCK", N::Nothing},
        {"OBJT", "OBJT", N::Key},
        {"OBJT", "MODL", N::Model},
        {"OBJT", "CLSS", N::Nothing},
        {"OBJT", "DSCR", N::Text, {}, true},
        {"OBJT", "ANNT", N::Text, {}, true},
        {"OBJT", "CUSR", N::User, {}, true},
        {"OBJT", "MUSR", N::User, {}, true},
        {"OBJT", "NUMR", N::Nothing},
        {"OBJT", "LNKT", N::Nothing},
        {"OBJT", "LNKS", N::Nothing},
        {"OCLS", "OCLS", N::Key},
        {"OCLS", "LSBM", N::Nothing},
        {"PENS", "PENS", N::Key},
        {"PENS", "MODL", N::Model},
        {"PENS", "PCLR", N::Nothing},
        {"PENS", "PSTY", N::Nothing},
        {"PENS", "PWID", N::Nothing},
        {"PROJ", "PROJ", N::Key},
        {"PROJ", "DSCR", N::Text, {}, true},
        {"PROJ", "ANNT", N::Text, {}, true},
        {"PROJ", "CUSR", N::User, {}, true},
        {"PROJ", "MUSR", N::User, {}, true},
        {"PROP", "PROP", N::Key},
        {"PROP", "MODL", N::Model},
        {"PROP", "VPRO", N::Nothing},
        {"GXNEDIT", "EDTN", N::Key},
        {"GXNEDIT", "MODL", N::Model},
        {"GXNEDIT", "SEQN", N::Nothing},
        {"GXNEDIT", "ETYP", N::Nothing},
        {"GXNEDIT", "CNTR", N::Nothing},
        {"GXNEDIT", "FLAG", N::Nothing},
        {"GXNEDIT", "CUSR", N::User, {}, true},
        {"GXNEDIT", "MUSR", N::User, {}, true},
        {"GXNFRMT", "FMTN", N::Key},
        {"GXNFRMT", "MODL", N::Model},
        {"GXNFRMT", "FTYP", N::Nothing},
        {"GXNFRMT", "CNTR", N::Nothing},
        {"GXNFRMT", "GENE", N::Object, {}, true},
        {"GXNFRMT", "CUSR", N::User, {}, true},
        {"GXNFRMT", "MUSR", N::User, {}, true},
        {"GXNVALD", "VLDN", N::Key},
        {"GXNVALD", "MODL", N::Model},
        {"GXNVALD", "VTYP", N::Nothing},
        {"GXNVALD", "CNTR", N::Nothing},
        {"GXNVALD", "GENE", N::Object, {}, true},
        {"GXNVALD", "CUSR", N::User, {}, true},
        {"GXNVALD", "MUSR", N::User, {}, true},
        {"REDO", "REDO", N::Key},
        {"REDO", "MODL", N::Model},
        {"REDO", "SUBM", N::Submodel, {}, true},
        {"REDO", "CLSS", N::Nothing},
        {"SEQN", "CMPT", N::Nothing},
        {"SEQN", "MODL", N::Nothing},
        {"SUBM", "SUBM", N::Key},
        {"SUBM", "MODL", N::Model},
        {"SUBM", "PRIV", N::Nothing},
        {"SUBM", "CUSR", N::User, {}, true},
        {"SUBM", "MUSR", N::User, {}, true},
        {"SUBM", "GRPH", N::Binary, {}, true},
        {"SUBM", "DSCR", N::Text, {}, true},
        {"SUBM", "ANNT", N::Text, {}, true},
        {"SUBM", "SMID", N::Nothing},
        {"SUBM", "SGID", N::Nothing},
        // A member of the sub-model's model, of a class that sub-models hold: checked apart.
        {"SUBO", "SUBM", N::Submodel},
        {"SUBO", "OBJT", N::Nothing},
        {"SUBO", "NUMR", N::Nothing},
        {"SYST", "NVAL", N::Nothing},
        {"TXTS", "BLBJ", N::Blob},
        {"TXTS", "TXNO", N::Nothing},
    };
    return c;
}

// Keys the Parts give rows, beyond their ids: columns whose values no two rows of the table
// share (an empty text is no key).
struct TableKey {
    // The table in capitals, as Dictionary::Get looks it up; an unknown name gives an empty table
    // and so no break.
    const char* table;
    // Compared together as one key. If one of these cells is empty or NULL, CheckKeys leaves the
    // row out of the comparison.
    std::vector<const char*> columns;
};

// Several entries for one table are separate keys, each of which must hold by itself.
inline const std::vector<TableKey>& TableKeys() {
    // Two projects with different names and the same code keep the first PROJ key and break the
    // second. For MODL the project is part of the key, so models of different projects may share a
    // name or code.
    static const std::vector<TableKey> k = {
        {"PROJ", {"NAME"}},
        {"PROJ", {"CODE"}},
        {"MODL", {"PROJ", "NAME"}},
        {"MODL", {"PROJ", "CODE"}},
        {"SUBM", {"MODL", "NAME"}},
        {"SUBM", {"MODL", "CODE"}},
        {"SUBO", {"SUBM", "OBJT"}},
        {"CNST", {"MODL", "NAME", "DTTP"}},
        {"EXAT", {"MODL", "CLSS", "NAME"}},
        {"EXAV", {"MODL", "EXAT", "OBJT"}},
        {"GXNEDIT", {"MODL", "NAME", "SEQN"}},
        {"GXNFRMT", {"MODL", "NAME"}},
        {"GXNVALD", {"MODL", "NAME"}},
        {"FONT", {"MODL", "FNAM", "FSIZ", "FSTY"}},
        {"PENS", {"MODL", "PCLR", "PSTY", "PWID"}},
        {"BRSH", {"MODL", "BCLR", "BSTY", "BHAT"}},
        {"QEUS", {"NAME"}},
    };
    return k;
}

// Objects keyed within their model by code (two objects may share a name), and objects keyed
// by their parents: a column of the class table, or "NAME"/"CODE" of their OBJT row.
struct ObjectKey {
    // Must be a class that ClassTables lists, since the table and its id column are taken from
    // there.
    int classId;
    // Cells of the class table, not of OBJT. Unlike in TableKey, an empty cell here does not take
    // the row out of the comparison.
    std::vector<const char*> columns;  // empty: by the model alone
    // An object whose code or name is empty is left out of this key. CheckKeys compares with
    // "CODE" and reads the name for any other text.
    const char* text;                  // "CODE" or "NAME"; null: the columns alone
};

// The object's model is put in front of every key by CheckKeys, so equal codes in two models do
// not clash.
inline const std::vector<ObjectKey>& ObjectKeys() {
    // {35, {"TABL"}, "CODE"} lets two tables have a column of the same code, but not one table
    // twice. {8, {"ENTT", "INFO"}, nullptr} lets an entity hold a data item once. Class 38 stands
    // here twice because, within a reference, the SRCE column and the TRGT column must each be
    // unrepeated on their own.
    static const std::vector<ObjectKey> k = {
        {2, {}, "CODE"},
        {3, {}, "CODE"},
        {4, {}, "CODE"},
        {5, {}, "CODE"},
        {7, {}, "CODE"},
        {13, {}, "CODE"},
        {6, {"ENTT", "ASSC"}, "NAME"},
        {8, {"ENTT", "INFO"}, nullptr},
        {9, {"ASSC", "INFO"}, nullptr},
        {10, {"ENTT"}, "NAME"},
        {11, {"INHR", "ENTT"}, nullptr},
        {41, {}, "CODE"},
        {34, {}, "CODE"},
        {36, {}, "CODE"},
        {44, {}, "CODE"},
        {46, {}, "CODE"},
        {47, {}, "CODE"},
        {48, {}, "CODE"},
        {49, {}, "CODE"},
        {35, {"TABL"}, "CODE"},
        {39, {"TABL"}, "CODE"},
        {42, {"TABL"}, "CODE"},
        {45, {"TABL"}, "NAME"},
        {40, {"INDX", "COLN"}, nullptr},
        {43, {"AKEY", "COLN"}, nullptr},
        {38, {"REFR", "SRCE"}, nullptr},
        {38, {"REFR", "TRGT"}, nullptr},
    };
    return k;
}

// Text columns whose values may end in blanks: the segments of long values.
inline bool MayEndInBlank(const std::string& table, const std::string& column) {
    // A long text cut into segments can be cut right after a blank, so a blank at the end of TDAT
    // is part of the text. Both names must come in capitals, as Rows keeps them.
    return table == "TXTS" && column == "TDAT";
}

}  // namespace tq::test::invariants
