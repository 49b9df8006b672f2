// The job's authentication record: the user-authentication and account-track
// fields of the private settings section, gathered for the job at document
// start and handed back to the graphics module at the first page.  The
// interface module fills it from the settings section; the graphics module
// copies it back field by field.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kJobAuthRecordBytes = 1146;

// One field: its place in the record and in the settings section, its width
// in bytes and, for texts, the most wide characters the graphics module
// takes back (then terminated right behind them); 0 for plain bytes.
struct JobAuthField {
  uint16_t recordAt;
  uint16_t oemAt;
  uint16_t bytes;
  uint16_t textChars;
};

inline constexpr JobAuthField kJobAuthFields[] = {
    {0, 7552, 1, 0},       // user type
    {1, 7554, 162, 80},    // user name
    {163, 7716, 162, 0},   // user password, as the settings hold it
    {325, 7878, 2, 0},     //
    {327, 7880, 26, 12},   //
    {353, 7906, 162, 0},   //
    {515, 8068, 2, 0},     //
    {517, 1362, 2, 0},     // account track
    {519, 1364, 162, 80},  // department name
    {681, 1526, 18, 8},    //
    {699, 1544, 146, 0},   // department password, as the settings hold it
    {845, 1690, 2, 0},     //
    {847, 8076, 1, 0},     // simple authentication
    {848, 8075, 1, 0},     // single sign-on
    {849, 8080, 4, 0},     // security context id
    {853, 8084, 37, 0},    // MIC token
};

constexpr bool JobAuthFieldsFit(size_t oemBytes) {
  for (const JobAuthField& f : kJobAuthFields) {
    if (size_t{f.recordAt} + f.bytes > kJobAuthRecordBytes - 256) return false;
    if (size_t{f.oemAt} + f.bytes > oemBytes) return false;
    if (f.textChars && size_t{f.textChars} * 2 + 2 > f.bytes) return false;
  }
  return true;
}
static_assert(JobAuthFieldsFit(8256));
