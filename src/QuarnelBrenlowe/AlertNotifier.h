#pragma once
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"
