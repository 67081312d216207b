// The report layout: blocks begun, filled and ended into pages. Each block is sized for the
// output kind, the current y moves down the body, a block or line that no longer fits starts
// a new page, and each finished page goes to the output kind before it is freed. Page
// headers and footers come from templates with "\t" (tab) and "\l" (line) escapes.
#pragma once

#include <initializer_list>
#include <string>

#include "printing/report_model.h"

bool InitBlock(ReportParagraph* block);
bool InitParagraph(ReportParagraph* paragraph);
void SetBlockBorders(ReportParagraph* block, LONG flags);
bool LayoutBlock(ReportParagraph* block);
bool FreeParagraphRuns(ReportParagraph* paragraph);
// (position, kind) pairs; at most 8 stops are kept.
bool SetParagraphTabs(ReportParagraph* paragraph, std::initializer_list<LONG> pairs);

bool BeginParagraph(ReportParagraph* paragraph);
// limit -1: the whole text.
bool AddReportText(LPCSTR text, DWORD flags, int limit);
bool AddParagraphRun(ReportParagraph* paragraph, std::string text, DWORD flags);
bool EndParagraph();
int AddParagraph(LPCSTR text, LONG left, LONG rightIndent, LONG width, LONG alignment, DWORD runFlags,
                 LONG borderFlags);
bool AddLineBreak(int flag);
int AddEmptyLines(int count);

int SetPageHeader(LPCSTR templateText);
int SetPageFooter(LPCSTR templateText);
void BeginPageHeader(ReportParagraph* paragraph);
void EndPageHeader();
bool FreePageHeader();
void BeginPageFooter(ReportParagraph* paragraph);
void EndPageFooter();
bool FreePageFooter();
bool ConvertHeaderEscapes(std::string* destination, LPCSTR source);

bool StartReportSection(int flag);
bool NewReportPage();
bool EnsureBlockRoom();
bool EnsureLineRoom(int* newPage);
bool FlushReportPage();
