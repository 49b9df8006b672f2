// The run of a package: the log header, the phase threads and the steps of
// each operation kind.  Phase 0 saves the printers of replaced drivers and
// deletes drivers; phase 1 adds printers, updates drivers and runs tools,
// and applies each new printer's settings.
#include <ctime>

#include "exec/exec_ids.h"
#include "exec/exec_inst.h"
#include "handback/handback_files.h"
#include "log/install_log.h"
#include "package/package_def.h"
#include "package/package_ids.h"
#include "package/package_status.h"
#include "settings/settings_steps.h"
#include "target/printer_port_list.h"
#include "utils/inst_utils.h"

namespace inst {

namespace {

// Answers true for exactly two OS codes; on these a phase is handed to the elevated runner instead
// of running in this process. The code is fetched only while the shared value is still zero, so
// later calls reuse it.
bool HandsOff() {
  if (!SharedOSCode()) GetOSCode();
  return SharedOSCode() == 0x830 || SharedOSCode() == 0x1030;
}

}  // namespace

void ExecInstC::SetHeaderInfo(const std::string& title, const std::string& user, const std::string& computer) {
  title_ = title;
  user_name_ = user;
  computer_ = computer;
}

// Prints the values stored by SetHeaderInfo, which therefore has to be called before Start.
void ExecInstC::WriteLogHeader() {
  char when[64] = {};
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  strftime(when, sizeof when, "%b.%d.%Y %H:%M:%S", &local);
  Log().WriteId(IDS_HDR_RULE);
  Log().WriteId(IDS_HDR_PACKAGE, title_.c_str());
  Log().WriteId(IDS_HDR_DATE, when);
  Log().WriteId(IDS_HDR_USER, user_name_.c_str());
  Log().WriteId(IDS_HDR_PC, computer_.c_str());
  Log().WriteId(IDS_HDR_COMPONENTS);
  Log().WriteId(IDS_HDR_FOLDER, packageFolder_.c_str());
}

// Clears the error and the cancel request of an earlier run, then starts the thread of phase_.
// False means that the account could not be prepared or that the thread could not be created.
bool ExecInstC::Start() {
  lastError_ = 0;
  cancel_ = 0;
  // A run resumed after a restart has a non-zero rebooted state and writes no second header.
  if (package_ && package_->GetSetupState().rebooted == 0) WriteLogHeader();
  // The elevated runner only logs the account. Any other process must get through PrepareRunAs
  // first, and a failure there returns before a thread exists.
  if (runAs_ && elevatedRunner_)
    Log().WriteId(IDS_SWITCH_USER, accountText_.c_str());
  else if (runAs_ && !PrepareRunAs())
    return false;
  return StartThread(phase_);
}

bool ExecInstC::StartPhase1Thread() { return StartThread(1); }

bool ExecInstC::StartThread(int phase) {
  // Assigning to a std::thread that is still joinable terminates the program, so the previous
  // phase's thread is joined first.
  JoinThread();
  // Raised before the thread exists, so the phase never runs with it still false; the catch block
  // lowers it again when creation fails.
  running_ = true;
  try {
    thread_ = std::thread([this, phase] { phase == 0 ? threadInstPhase0(this) : threadInstPhase1(this); });
  } catch (const std::system_error& e) {
    running_ = false;
    lastError_ = e.code().value();
    LogError(IDS_HDR_THREAD_FAILED, static_cast<DWORD>(lastError_));
    return false;
  }
  return true;
}

void ExecInstC::JoinThread() {
  // A thread that joins itself gets an exception, so a call from the worker returns without
  // waiting.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// ---- phase 0 ----

UINT ExecInstC::threadInstPhase0(ExecInstC* exec) {
  ExecInstC& x = *exec;
  x.PostProgress(kProgressStart, 0);
  bool reboot = false;
  bool aborted = false;
  const std::vector<int>* marked = x.marked_;
  x.markedDone_ = 0;
  // A run without the confirmation has no marked list; its delete-driver
  // operations still run here, before anything is installed.
  bool toEnd = false;
  if (!marked || marked->empty()) {
    x.markedDone_ = 1;
    // With nothing marked, the pass is worth making only while driver deletions remain. Otherwise
    // both the hand-off and the loop are skipped and only the closing messages follow.
    toEnd = x.deleteLeft_ <= 0;
  }
  // Tested before any operation is touched. The runner itself is excluded, or it would hand the
  // phase off again. After HandOff the thread leaves without posting any closing progress.
  if (!toEnd && !x.elevatedRunner_ && HandsOff()) {
    x.HandOff(0);
    return 0;
  }
  // pos only moves forward, so the marked list must be in ascending order. With {1, 4}, j = 0 sees
  // 1 and is unmarked, j = 1 matches, j = 2 and 3 wait at 4, j = 4 matches, and j = 5 runs past
  // the end and sets markedDone_.
  size_t pos = 0;
  const int count = x.package_ ? x.package_->GetOperationCount() : 0;
  for (int j = 0; !toEnd && j < count; ++j) {
    bool isMarked = false;
    if (!x.markedDone_) {
      while (pos < marked->size() && (*marked)[pos] < j) ++pos;
      if (pos < marked->size()) {
        isMarked = (*marked)[pos] == j;
      } else {
        x.markedDone_ = 1;
        // Past the last mark with no deletion left, the remaining operations are not visited at
        // all, not even to log a skipped one.
        if (x.deleteLeft_ <= 0) break;
      }
    }
    // The cancel request is looked at only between operations, so a step that has begun is always
    // finished.
    if (x.cancel_) {
      Log().WriteId(IDS_USER_INTERRUPTION);
      aborted = true;
      break;
    }
    if (!x.Phase0Step(j, isMarked, &reboot)) {
      aborted = true;
      break;
    }
    int kind = -1;
    x.package_->GetOperation(j, &kind, nullptr, nullptr);
    // Phase0Step has just counted this deletion down. If it was the last and the marks are used up
    // too, phase 0 has nothing more to do.
    if (kind == kOprDelete && x.deleteLeft_ <= 0 && x.markedDone_) break;
  }
  // EndThread comes before the closing progress, so a receiver that reacts to kProgressPhase1 by
  // starting the next thread does not get ahead of it.
  x.EndThread();
  // The order of these cases matters: an abort outranks a needed restart, and a restart outranks
  // going on to phase 1. kProgressOver is posted only where the run really ends, not before a
  // restart or phase 1.
  if (aborted) {
    Log().WriteId(IDS_P0_SETUP_DONE);
    x.PostProgress(kProgressAborted, 0);
    x.PostProgress(kProgressOver, 0);
  } else if (reboot) {
    Log().WriteId(IDS_P0_REBOOTING);
    x.PostProgress(kProgressReboot, 0);
  } else if (x.status_ && (x.status_->Flags() & PackageStatusC::kPhase1HasWork)) {
    x.PostProgress(kProgressPhase1, 0);
  } else {
    Log().WriteId(IDS_P0_ALL_DONE);
    x.PostProgress(kProgressAllDone, 0);
    x.PostProgress(kProgressOver, 0);
  }
  return 0;
}

// Handles operation j and answers false only when the whole run must stop. A failure that concerns
// this operation alone marks it as failed and still answers true.
bool ExecInstC::Phase0Step(int j, bool marked, bool* rebootNeeded) {
  int kind = -1;
  std::string name;
  package_->GetOperation(j, &kind, &name, nullptr);
  // Stands in when there is no status object. It is static so that the reference taken below
  // outlives the expression.
  static const OperationStatus kNoStatus;
  const OperationStatus& entry = status_ ? status_->GetEntry(j) : kNoStatus;
  const bool skipped = entry.state == kStateSkipped;

  // The common end of a driver deletion: success needs a restart, a
  // failure marks the operation (and stops the run when nothing ran).
  auto deleted = [&](bool ok, UINT errorId) {
    if (ok) {
      PostProgress(kProgressDeleteDone, j);
      *rebootNeeded = true;
      return true;
    }
    // Marked before lastError_ is tested, so the mark is there even when the run stops here. Phase
    // 1 passes over marked operations unless its run is fresh.
    package_->SetOperationFailed(j, true);
    if (lastError_ != 0) return false;
    Log().WriteId(errorId, static_cast<unsigned>(exitCode_));
    PostProgress(kProgressFailed, j);
    return true;
  };
  // Saves the printers of the operation's driver; false marks it failed.
  auto savePrinters = [&](OprMangC* copy, UINT failedId) {
    // A null copy means that the package has no such operation; that counts as a failed save.
    if (copy && threadSaveReinstPrtInfo(*this, *copy)) return true;
    package_->SetOperationFailed(j, true);
    Log().WriteId(failedId);
    return false;
  };

  switch (kind) {
    case kOprAdd:
    case kOprUpdate: {
      const bool add = kind == kOprAdd;
      // The log lines of the two kinds.
      const struct {
        // The two lists below fill these fields by position, and all are plain UINTs, so a swapped
        // pair would compile and log the wrong line.
        UINT header, name, check, skipped, version, saving, saveFailed, deleting, error;
      } ids = add ? decltype(ids){IDS_P0_ADD_HEADER, IDS_P0_ADD_NAME, IDS_P0_ADD_CHECK, IDS_P0_ADD_SKIPPED,
                                  IDS_P0_ADD_VERSION, IDS_P0_ADD_SAVING, IDS_P0_ADD_SAVE_FAILED, IDS_P0_ADD_DELETING,
                                  IDS_P0_ADD_ERROR}
                  : decltype(ids){IDS_P0_UPD_HEADER, IDS_P0_UPD_NAME, IDS_P0_UPD_CHECK, IDS_P0_UPD_SKIPPED,
                                  IDS_P0_UPD_VERSION, IDS_P0_UPD_SAVING, IDS_P0_UPD_SAVE_FAILED, IDS_P0_UPD_DELETING,
                                  IDS_P0_UPD_ERROR};
      if (add && !marked) {
        // An operation that shares the check of a failed earlier one fails too.
        const int k = entry.sharedWith;
        // Only an earlier operation can pass its failure on, because later ones have not been
        // handled yet. If operation 5 shares the check of operation 2 and 2 has failed, 5 is
        // marked here even though it has no work in this phase.
        int failed = 0;
        if (k >= 0 && k < j && package_->GetOperation(k, nullptr, nullptr, &failed) && failed)
          package_->SetOperationFailed(j, true);
      }
      // An unmarked operation goes further only when it was skipped, and then just to report that.
      if (!marked && !skipped) return true;
      Log().WriteId(ids.header);
      Log().WriteId(ids.name, name.c_str());
      PostProgress(kProgressDeleteStart, j);
      if (skipped) {
        Log().WriteId(ids.check, entry.message.c_str());
        Log().WriteId(ids.skipped);
        PostProgress(kProgressSkipped, j);
        return true;
      }
      if (!entry.message.empty()) Log().WriteId(ids.version, entry.message.c_str());
      Log().WriteId(ids.saving);
      OprMangC* original = package_->FindOperation(kind, name);
      // The steps below work on a copy, so the package's own record changes only where it is
      // written back explicitly.
      OprMangC copy = original ? *original : OprMangC();
      // The elevated runner finds the printers saved already: the setup
      // program saved them as the logged-on user before it handed off.
      if (!elevatedRunner_ && !savePrinters(original ? &copy : nullptr, ids.saveFailed)) return true;
      // An added printer's record names the driver it replaces; an update
      // names the driver itself.
      const std::string driver = add ? copy.driverName : name;
      Log().WriteId(ids.deleting, driver.c_str());
      const bool ok = RunInstaller(kOprDelete, driver);
      if (add) return deleted(ok, ids.error);
      // The result of the main driver decides the operation. It is kept here because the deletions
      // of the other names go through the same members, and it is put back before deleted() reads
      // them.
      const DWORD firstExit = exitCode_;
      const int firstError = lastError_;
      // Other names the driver went by: each installed one goes too; the
      // others are struck from the record so phase 1 no longer names them.
      std::vector<std::string> kept;
      bool struck = false;
      for (const std::string& other : copy.otherNames) {
        if (IsDriverInstalled(other)) {
          Log().WriteId(ids.deleting, other.c_str());
          RunInstaller(kOprDelete, other);
          // The name is kept whether or not its deletion worked; only names that were not
          // installed are struck.
          kept.push_back(other);
        } else {
          struck = true;
        }
      }
      // The written record and the one in memory both lose the struck names, so phase 1 sees the
      // same list whichever of them it starts from.
      if (struck) {
        copy.otherNames = kept;
        copy.WriteConfigNoIndex(packageFolder_);
        original->otherNames = kept;
      }
      exitCode_ = firstExit;
      lastError_ = firstError;
      return deleted(ok, ids.error);
    }
    case kOprDelete: {
      // Counted before the skip test, so a skipped deletion counts too; otherwise the loop in
      // threadInstPhase0 could not tell that the last one has passed.
      --deleteLeft_;
      Log().WriteId(IDS_P0_DEL_HEADER);
      Log().WriteId(IDS_P0_DEL_NAME, name.c_str());
      PostProgress(kProgressDeleteStart, j);
      if (skipped) {
        Log().WriteId(IDS_P0_DEL_CHECK, entry.message.c_str());
        Log().WriteId(IDS_P0_DEL_SKIPPED);
        PostProgress(kProgressSkipped, j);
        return true;
      }
      if (!entry.message.empty()) Log().WriteId(IDS_P0_DEL_WARNING, entry.message.c_str());
      const bool ok = RunInstaller(kOprDelete, name);
      if (ok) Log().WriteId(IDS_P0_DEL_DONE);
      return deleted(ok, IDS_P0_DEL_ERROR);
    }
    // Tools run in phase 1. Here only a skipped one is reported.
    case kOprTool:
      if (!skipped) return true;
      Log().WriteId(IDS_P0_TOOL_HEADER);
      Log().WriteId(IDS_P0_TOOL_NAME, name.c_str());
      PostProgress(kProgressToolStart, j);
      Log().WriteId(IDS_P0_TOOL_CHECK, entry.message.c_str());
      Log().WriteId(IDS_P0_TOOL_SKIPPED);
      PostProgress(kProgressSkipped, j);
      return true;
    default:
      return true;
  }
}

// ---- phase 1 ----

UINT ExecInstC::threadInstPhase1(ExecInstC* exec) {
  ExecInstC& x = *exec;
  const bool rebooted = x.package_ && x.package_->GetSetupState().rebooted != 0;
  // Fresh means that no phase 0 belongs to this run: the status does not ask for one and no
  // restart lies behind it. Failure marks are then ignored by Phase1Step.
  const bool fresh = !(x.status_ && (x.status_->Flags() & PackageStatusC::kPhase0Needed)) && !rebooted;
  if (!x.elevatedRunner_ && HandsOff()) {
    x.HandOff(1);
    return 0;
  }
  x.PostProgress(kProgressStart, 0);
  // The elevated runner hands back only this phase's progress.
  if (x.elevatedRunner_) DeleteFileA((x.packageFolder_ + "\\" + kScreenRecordName).c_str());
  bool allSucceeded = false;
  bool aborted = false;
  // Without the port monitor no operation is tried. allSucceeded then stays false, and the run
  // closes with the plain IDS_P1_ALL_DONE line.
  if (x.InstallP2PMonitor()) {
    const int count = x.package_ ? x.package_->GetOperationCount() : 0;
    // A resumed package whose deletes all went before the restart has
    // nothing left: it succeeded.  A failed operation keeps its mark.
    allSucceeded = true;
    for (int i = 0; i < count; ++i) {
      if (x.cancel_) {
        Log().WriteId(IDS_USER_INTERRUPTION);
        aborted = true;
        break;
      }
      // Cleared for each operation, because the hand-back record takes the name from here and
      // would otherwise carry the previous operation's printer.
      x.SetNewPrinterName("");
      if (!x.Phase1Step(i, fresh, &allSucceeded)) {
        aborted = true;
        break;
      }
    }
  }
  x.EndThread();
  if (aborted) {
    Log().WriteId(IDS_P1_SETUP_DONE);
    x.PostProgress(kProgressAborted, 0);
  } else {
    // The progress message is the same in both cases; only the log line tells whether everything
    // succeeded.
    Log().WriteId(allSucceeded ? IDS_P1_ALL_SUCCEEDED : IDS_P1_ALL_DONE);
    x.PostProgress(kProgressAllDone, 0);
  }
  x.PostProgress(kProgressOver, 0);
  return 0;
}

// Handles operation i and answers false only for an error that ends the run. allSucceeded is only
// ever lowered here, by a failed, skipped or passed-over operation, never raised.
bool ExecInstC::Phase1Step(int i, bool fresh, bool* allSucceeded) {
  int kind = -1, failed = 0;
  std::string name;
  package_->GetOperation(i, &kind, &name, &failed);
  // The mark was set before this phase, for instance by a failed save or deletion. The operation
  // is passed over without log line or progress, and passedOverFailed_ remembers that this
  // happened.
  if (failed && !fresh) {
    *allSucceeded = false;
    passedOverFailed_ = true;
    return true;
  }
  static const OperationStatus kNoStatus;
  const OperationStatus& entry = status_ ? status_->GetEntry(i) : kNoStatus;
  const bool skipped = entry.state == kStateSkipped;

  // The settings that come with an added printer or updated driver.
  auto applySettings = [&](bool completePaths) {
    OprMangC* original = package_->FindOperation(kind, name);
    if (!original) return false;
    // Completed paths and the loaded DLL go into this copy; the package's record keeps its
    // original state.
    OprMangC record = *original;
    if (completePaths) record.MakeFilePaths(packageFolder_);
    if (!record.HasInterfaceDll()) record.LoadInterfaceDll();
    // A failed import is remembered but does not keep the individual settings below from being
    // tried.
    bool ok = threadImportSettingInfo(*this, record);
    if (!elevatedRunner_) {
      // The && order matters: personal data is imported only after the fixed settings went in.
      if (record.userIndividualSetting &&
          !(threadImportFixSetting(*this, record) && threadImportPersonalInfo(*this, record)))
        ok = false;
      return ok;
    }
    // The elevated runner imports the fixed settings; the personal data is
    // the logged-on user's own and is handed back as a record.
    if (!record.userIndividualSetting) {
      OutputDebugStringA("threadParcelrun - IndivSetUse is not used.");
      return ok;
    }
    if (!threadImportFixSetting(*this, record)) {
      OutputDebugStringA("threadParcelrun - Function 'threadImportFixSetting' is Error.");
      ok = false;
    }
    // Recorded even when the fixed settings failed, unlike the direct import above.
    threadImportPersonalInfo_All(*this, record);
    return ok;
  };

  switch (kind) {
    case kOprAdd:
    case kOprUpdate: {
      const bool add = kind == kOprAdd;
      Log().WriteId(add ? IDS_P1_ADD_HEADER : IDS_P1_UPD_HEADER);
      Log().WriteId(add ? IDS_P1_ADD_NAME : IDS_P1_UPD_NAME, name.c_str());
      PostProgress(add ? kProgressAddStart : kProgressUpdateStart, i);
      if (skipped) {
        Log().WriteId(add ? IDS_P1_ADD_CHECK : IDS_P1_UPD_CHECK, entry.message.c_str());
        Log().WriteId(add ? IDS_P1_ADD_SKIPPED : IDS_P1_UPD_SKIPPED);
        PostProgress(kProgressSkipped, i);
        *allSucceeded = false;
        return true;
      }
      const bool installed = RunInstaller(kind, name);
      // A set lastError_ ends the run. With lastError_ zero, the installer's exit code tells of a
      // failure that concerns this operation only.
      if (!installed && lastError_ != 0) {
        if (add && elevatedRunner_) OutputDebugStringA("threadParcelrun - System Error01");
        return false;
      }
      // An added printer gets its settings only when it was made; an
      // updated driver's reinstalled printers get theirs either way.
      const bool settings = (installed || !add) ? applySettings(add) : false;
      if (installed && settings) {
        Log().WriteId(add ? IDS_P1_ADD_DONE : IDS_P1_UPD_DONE);
        PostProgress(add ? kProgressAddDone : kProgressUpdateDone, i);
        return true;
      }
      // An installed driver whose settings failed is logged without a number, because the exit
      // code belongs to the installer and says nothing about the settings.
      if (installed)
        Log().WriteId(add ? IDS_P1_ADD_FAILED : IDS_P1_UPD_FAILED);
      else
        Log().WriteId(add ? IDS_P1_ADD_ERROR : IDS_P1_UPD_ERROR, static_cast<unsigned>(exitCode_));
      PostProgress(kProgressFailed, i);
      *allSucceeded = false;
      return true;
    }
    // Deletions were done in phase 0. One that was skipped is reported again here, so that it
    // counts against complete success.
    case kOprDelete:
      if (!skipped) return true;
      Log().WriteId(IDS_P1_DEL_HEADER);
      Log().WriteId(IDS_P1_DEL_NAME, name.c_str());
      PostProgress(kProgressDeleteStart, i);
      Log().WriteId(IDS_P1_DEL_CHECK, entry.message.c_str());
      Log().WriteId(IDS_P1_DEL_SKIPPED);
      PostProgress(kProgressSkipped, i);
      *allSucceeded = false;
      return true;
    case kOprTool: {
      Log().WriteId(IDS_P1_TOOL_HEADER);
      Log().WriteId(IDS_P1_TOOL_NAME, name.c_str());
      PostProgress(kProgressToolStart, i);
      if (skipped) {
        Log().WriteId(IDS_P1_TOOL_CHECK, entry.message.c_str());
        Log().WriteId(IDS_P1_TOOL_SKIPPED);
        PostProgress(kProgressSkipped, i);
        *allSucceeded = false;
        return true;
      }
      if (RunTool(name)) {
        Log().WriteId(IDS_P1_TOOL_DONE);
        PostProgress(kProgressToolDone, i);
        return true;
      }
      // The same split as for drivers: lastError_ stops the run, a bare exit code fails just this
      // tool.
      if (lastError_ != 0) return false;
      Log().WriteId(IDS_P1_TOOL_ERROR, static_cast<unsigned>(exitCode_));
      PostProgress(kProgressFailed, i);
      *allSucceeded = false;
      return true;
    }
    default:
      return true;
  }
}

}  // namespace inst
