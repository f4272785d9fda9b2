#pragma once

// The first-run window's content: the onboarding flow and what it is built from.
#include "FeatureSettings/Account/AccountService.h"
#include "FeatureSettings/Notifications/NotificationPermission.h"
#include "FeatureSettings/Onboarding/OnboardingView.h"
#include "FeatureSettings/Onboarding/OnboardingStore.h"
