// Column sets that several models' classes share, written once: the fourteen values of a
// domain (kept under `domain` in a domain's record and in every record that takes a
// domain's values) and the business rule's own columns. Each expands inside a class's
// description tables, where tq::describe is in use.
#pragma once

#include "repository/class_engine/class_description_entries.h"

// prefix##Dttp ... prefix##Srul: the domain fields of record R.
#define TQ_DOMAIN_FIELDS(R, prefix)                                                                          \
    constexpr RecordField prefix##Dttp = TQ_TEXT(R, domain.DTTP), prefix##Mlen = TQ_LONG(R, domain.MLEN),    \
                          prefix##Prec = TQ_SHORT(R, domain.PREC), prefix##Unit = TQ_TEXT(R, domain.UNIT),   \
                          prefix##Frmt = TQ_TEXT(R, domain.FRMT), prefix##Lval = TQ_TEXT(R, domain.LVAL),    \
                          prefix##Hval = TQ_TEXT(R, domain.HVAL), prefix##Dval = TQ_TEXT(R, domain.DVAL),    \
                          prefix##Uppr = TQ_SHORT(R, domain.UPPR), prefix##Lowr = TQ_SHORT(R, domain.LOWR),  \
                          prefix##Nmdf = TQ_SHORT(R, domain.NMDF), prefix##Vals = TQ_HANDLE(R, domain.VALS), \
                          prefix##Crul = TQ_HANDLE(R, domain.CRUL), prefix##Srul = TQ_HANDLE(R, domain.SRUL)

// The domain values' section columns: the values, then the three long texts.
#define TQ_DOMAIN_SECTION(prefix)                                                              \
    TextColumn("DTTP", 30, prefix##Dttp), LongColumn("MLEN", prefix##Mlen),                    \
        SectionColumn{"PREC", CELL_INT, 2, prefix##Prec}, TextColumn("UNIT", 8, prefix##Unit), \
        TextColumn("FRMT", 20, prefix##Frmt), TextColumn("LVAL", 20, prefix##Lval),            \
        TextColumn("HVAL", 20, prefix##Hval), TextColumn("DVAL", 30, prefix##Dval),            \
        FlagColumn("UPPR", prefix##Uppr), FlagColumn("LOWR", prefix##Lowr),                    \
        FlagColumn("NMDF", prefix##Nmdf), LongTextColumn("VALS", prefix##Vals),                \
        LongTextColumn("CRUL", prefix##Crul), LongTextColumn("SRUL", prefix##Srul)

// The domain values as the class cursor reads them.
#define TQ_DOMAIN_CURSOR(prefix)                                                                            \
    Into(prefix##Dttp), Into(prefix##Mlen), Into(prefix##Prec), Into(prefix##Unit), Into(prefix##Frmt),     \
        Into(prefix##Lval), Into(prefix##Hval), Into(prefix##Dval), Into(prefix##Uppr), Into(prefix##Lowr), \
        Into(prefix##Nmdf), TextOf(prefix##Vals), TextOf(prefix##Crul), TextOf(prefix##Srul)

// The insert parameters of a row that takes a domain's values, its domain (parent 1) and a
// label: PREC is stored from a 32-bit value, the flags as 16-bit values.
#define TQ_DOMAIN_ITEM_PARAMS(prefix, label)                                                              \
    kKeyParam, Text(prefix##Dttp, 30), Long(prefix##Mlen), Long(prefix##Prec), Parent(1),                 \
        Text(prefix##Unit, 8), Text(prefix##Frmt, 20), Text(prefix##Lval, 20), Text(prefix##Hval, 20),    \
        Text(prefix##Dval, 30), Short(prefix##Uppr), Short(prefix##Lowr), Short(prefix##Nmdf), TextId(0), \
        Text(label, 80), TextId(1), TextId(2)

// kRuleLabl ... kRuleLobj: the business rule's fields of record R.
#define TQ_RULE_FIELDS(R)                                                                \
    constexpr RecordField kRuleLabl = TQ_TEXT(R, LABL), kRuleTrul = TQ_SHORT(R, TRUL),   \
                          kRuleFlag = TQ_SHORT(R, FLAG), kRuleCexp = TQ_HANDLE(R, CEXP), \
                          kRuleSexp = TQ_HANDLE(R, SEXP), kRuleLobj = TQ_HANDLE(R, LOBJ)

// The rule's section columns up to its object list.
#define TQ_RULE_SECTION                                                                               \
    kStatus, kOid, Key("RULE"), kName, kCode, TextColumn("LABL", 80, kRuleLabl), kDesc, kNote,        \
        SectionColumn{"TYPE", CELL_INT, 5, kRuleTrul}, SectionColumn{"FLAG", CELL_INT, 5, kRuleFlag}, \
        LongTextColumn("CEXP", kRuleCexp), LongTextColumn("SEXP", kRuleSexp),                         \
        LongTextColumn("LOBJ", kRuleLobj)

// The rule's insert parameters and cursor columns up to its object list.
#define TQ_RULE_PARAMS \
    kKeyParam, Text(kRuleLabl, 80), Short(kRuleTrul), Short(kRuleFlag), TextId(0), TextId(1), TextId(2)
#define TQ_RULE_CURSOR                                                                             \
    kObjtColumn, kClssColumn, kNameColumn, kCodeColumn, Into(kRuleLabl), kDscrColumn, kAnntColumn, \
        Into(kRuleTrul), Into(kRuleFlag), TextOf(kRuleCexp), TextOf(kRuleSexp), TextOf(kRuleLobj)
