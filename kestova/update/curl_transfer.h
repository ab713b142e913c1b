// The libcurl pieces that the draw downloader and the feed client share: the
// one global start-up, the limits of a transfer, and a transfer run on the
// multi interface so that a window can repaint while it waits.
#pragma once

#include <curl/curl.h>

#include "kestova/update/downloader.h"

namespace kestova {

void InitCurlOnce();

// Certificate checks, time-outs, the slow-line rule and the size cap.
void SetTransferLimits(CURL* easy, const DownloadLimits& limits);

// Runs the transfer of easy to its end, calling pump (if any) meanwhile.
// False when it could not be started; otherwise result holds its outcome.
bool RunTransfer(CURL* easy, const PumpFunction& pump, CURLcode& result);

}  // namespace kestova
