"""What the CTest end-to-end scripts share: a list of failed checks and an environment
free of the variables that would change how a test executable runs."""

import os

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def clean_env():
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("VESK") and k not in ("TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE")}
    env.pop("TERM", None)
    return env
