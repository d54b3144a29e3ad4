"""DPythonScript Utilities Library, version 1.1.0.

Shared helpers of the station's scripts. The station writes this module
next to every script it runs, so a script imports it from its own folder:

    import d_python_utils as du

It is the script side of the station's script protocol: tagged log,
progress and parameter-definition lines on standard output, errors on
standard error, and the command-line parser built from the script's
parameter definitions.
"""

import argparse
import json
import numbers
import os
import re
import sys
import traceback
from pathlib import Path

__version__ = "1.1.0"

PARAM_TYPE_INPUT = "input"
PARAM_TYPE_OUTPUT = "output"
PARAM_TYPE_COMMAND = "command"

VALUE_TYPE_STRING = "string"
VALUE_TYPE_NUMBER = "number"
VALUE_TYPE_JSON = "json"
VALUE_TYPE_FILEPATH = "filePath"

VISIBILITY_PUBLIC = "public"
VISIBILITY_PROTECTED = "protected"
VISIBILITY_PRIVATE = "private"

PARAM_COMMAND = "command"
CMD_GET_PARAMETERS = "get_parameters"
CMD_EXECUTE = "execute"

VALUE_TRUE = "true"
VALUE_FALSE = "false"
VALUE_EMPTY = ""

REGEX_CSV_TXT_FILE = r"^.+\.(csv|txt)$"
REGEX_JSON_FILE = r"^.+\.json$"
REGEX_CSV_FILE = r"^.+\.csv$"
REGEX_NUMERIC = r"^[0-9]*\.?[0-9]+$"
REGEX_BOOLEAN = r"^(true|false)$"
REGEX_CSV_SEPARATOR = r"^[;,\t|]$"
REGEX_PATH = r"^.+$"

_MODULE_DIR = os.path.dirname(os.path.abspath(__file__))


# Protocol output -----------------------------------------------------------

def _emit(stream, tag, message):
    print("[%s]: %s" % (tag, message), file=stream, flush=True)


def _debug_enabled():
    return os.environ.get("DEBUG", "").lower() in ("1", "true", "yes")


def log_info(message):
    _emit(sys.stdout, "INFO", message)


def log_warning(message):
    _emit(sys.stdout, "WARNING", message)


def log_error(message):
    # Standard error becomes the run's error text on the station's side.
    _emit(sys.stderr, "ERROR", message)


def log_debug(message):
    if _debug_enabled():
        _emit(sys.stdout, "DEBUG", message)


def log_progress(percentage):
    # The station takes only whole percentages: a fraction such as 42.5, or
    # the 42.0 that a division gives, would reach it as a plain output line.
    # numbers.Real also admits the integer types of numpy and pandas.
    if isinstance(percentage, numbers.Real) and not isinstance(percentage, bool) and 0 <= percentage <= 100:
        _emit(sys.stdout, "outProgress", int(percentage))
    else:
        log_warning("Invalid progress value: %s" % (percentage,))


def log_param_def(param_dict=None):
    if param_dict is None:
        print("[PARAM_DEF_END]:", flush=True)
    else:
        _emit(sys.stdout, "PARAM_DEF", json.dumps(param_dict))


# Parameters and command line -----------------------------------------------

def create_parameter_def(tag, default_value=None, validator=None, value_type=VALUE_TYPE_STRING,
                         visibility=VISIBILITY_PUBLIC, parameter_type=PARAM_TYPE_INPUT):
    definition = {
        "tag": tag,
        "valueType": value_type,
        "visibility": visibility,
        "parameterType": parameter_type,
    }
    if default_value is not None:
        definition["defaultValue"] = str(default_value)
    if validator is not None:
        definition["validator"] = validator
    return definition


def output_parameters(parameters_list):
    for definition in parameters_list:
        log_param_def(definition)
    log_param_def()


def create_dynamic_parser(script_name, script_version, parameters_list):
    parser = argparse.ArgumentParser(description="%s v%s" % (script_name, script_version))
    for definition in parameters_list:
        default = definition.get("defaultValue")
        help_text = "%s parameter (%s)" % (definition.get("valueType"), definition.get("parameterType"))
        if default not in (None, ""):
            help_text += " (default: %s)" % default
        options = {"type": str, "help": help_text}
        if "defaultValue" in definition:
            options["default"] = default
        parser.add_argument("--" + definition["tag"], **options)
    return parser


def get_parameter_value(args, param_name, default_value=None, validator=None):
    # argparse stores "--file-path" under file_path.
    value = getattr(args, param_name, None)
    if value is None:
        value = getattr(args, param_name.replace("-", "_"), None)
    if value is None:
        value = default_value
    if validator is None or value is None:
        return value
    try:
        if callable(validator):
            return validator(value)
        if not re.match(validator, str(value)):
            raise ValueError("Parameter '%s' value '%s' doesn't match pattern: %s" % (param_name, value, validator))
        return value
    except Exception as error:
        log_error("Validation failed for parameter '%s': %s" % (param_name, error))
        raise


def load_configuration(config_str, param_name="configuration"):
    if config_str is None or config_str.strip() in ("", "{}"):
        return {}
    try:
        configuration = json.loads(config_str)
    except json.JSONDecodeError as error:
        raise ValueError("Invalid JSON in parameter '%s': %s" % (param_name, error))
    log_info("Loaded configuration with %d parameters" % len(configuration))
    return configuration


# Validation ----------------------------------------------------------------

def validate_numeric_range(value, min_val, max_val, param_name):
    try:
        number = float(value)
    except (TypeError, ValueError):
        raise ValueError("Parameter '%s' must be a number, got: %s" % (param_name, value))
    if not min_val <= number <= max_val:
        raise ValueError("Parameter '%s' value %s is outside valid range [%s, %s]"
                         % (param_name, number, min_val, max_val))
    return number


def validate_choice(value, choices, param_name):
    if value not in choices:
        raise ValueError("Parameter '%s' must be one of %s, got: %s" % (param_name, choices, value))
    return value


def validate_boolean(value, param_name):
    if isinstance(value, bool):
        return value
    text = str(value).lower()
    if text in ("true", "1", "yes", "on"):
        return True
    if text in ("false", "0", "no", "off"):
        return False
    raise ValueError("Parameter '%s' must be boolean, got: %s" % (param_name, value))


def validate_file_extension(file_path, allowed_extensions, param_name):
    if isinstance(allowed_extensions, str):
        allowed_extensions = [allowed_extensions]
    allowed = [extension.lower() if extension.startswith(".") else "." + extension.lower()
               for extension in allowed_extensions]
    extension = Path(file_path).suffix.lower()
    if extension not in allowed:
        raise ValueError("Parameter '%s' file must have extension %s, got: %s" % (param_name, allowed, extension))
    return file_path


# Files ---------------------------------------------------------------------

def get_absolute_path(relative_path, base_dir=None):
    if os.path.isabs(relative_path):
        return relative_path
    return os.path.join(base_dir if base_dir is not None else _MODULE_DIR, relative_path)


def get_script_relative_path(file_path, script_file=None):
    script_dir = os.path.dirname(os.path.abspath(script_file if script_file is not None else __file__))
    return os.path.normpath(get_absolute_path(file_path, script_dir))


def check_file_exists(file_path, param_name=None, required=True):
    full_path = get_absolute_path(file_path)
    exists = os.path.isfile(full_path)
    if exists:
        message = "File found: %s" % full_path
        log_debug(message)
    else:
        message = "File not found"
        if param_name:
            message += " for parameter '%s'" % param_name
        message += ": %s" % full_path
        if required:
            log_error(message)
        else:
            log_warning(message)
    return exists, full_path, message


def load_json_file(file_path, param_name=None, required=True, default=None):
    exists, full_path, message = check_file_exists(file_path, param_name, required)
    if not exists:
        if required:
            raise FileNotFoundError(message)
        log_info("Using default value for missing file: %s" % full_path)
        return default
    try:
        log_info("Loading JSON file: %s" % full_path)
        with open(full_path, "r", encoding="utf-8") as stream:
            data = json.load(stream)
        size = len(data) if isinstance(data, (dict, list)) else "data"
        log_info("Successfully loaded JSON file with %s entries" % size)
        return data
    except json.JSONDecodeError as error:
        message = "Invalid JSON in file %s: %s" % (full_path, error)
        log_error(message)
        raise ValueError(message)
    except Exception as error:
        log_error("Failed to load JSON file %s: %s" % (full_path, error))
        raise


def _clean_whitespace(df):
    cleaned_cells = 0
    cleaned_columns = 0
    for column in df.select_dtypes(include=["object"]).columns:
        has_blank = df[column].astype(str).str.contains(r"\s", regex=True, na=False) & df[column].notna()
        count = int(has_blank.sum())
        if count:
            df.loc[has_blank, column] = df.loc[has_blank, column].astype(str).str.replace(r"\s+", "", regex=True)
            log_debug("Cleaned %d cells in column '%s'" % (count, column))
            cleaned_cells += count
            cleaned_columns += 1
    if cleaned_cells:
        log_info("Cleaned whitespace from %d cells across %d string columns" % (cleaned_cells, cleaned_columns))
    else:
        log_debug("No whitespace found to clean in string columns")
    return df


def load_csv_file(file_path, param_name=None, required=True, clean_whitespace=True, **kwargs):
    exists, full_path, message = check_file_exists(file_path, param_name, required)
    if not exists:
        if required:
            raise FileNotFoundError(message)
        return None
    try:
        import pandas
        log_info("Loading CSV file: %s" % full_path)
        df = pandas.read_csv(full_path, **kwargs)
        log_info("Successfully loaded CSV with %d rows and %d columns" % (df.shape[0], df.shape[1]))
        if clean_whitespace:
            df = _clean_whitespace(df)
        return df
    except Exception as error:
        log_error("Failed to load CSV file %s: %s" % (full_path, error))
        raise


def save_csv_file(df, file_path, **kwargs):
    full_path = get_absolute_path(file_path)
    try:
        folder = os.path.dirname(full_path)
        if folder:
            os.makedirs(folder, exist_ok=True)
        log_info("Saving CSV file: %s" % full_path)
        df.to_csv(full_path, **kwargs)
        log_info("Successfully saved %d rows to CSV file" % df.shape[0])
        return full_path
    except Exception as error:
        log_error("Failed to save CSV file %s: %s" % (full_path, error))
        raise


def rename_with_replace(source_path, destination_path):
    try:
        os.replace(source_path, destination_path)
        log_info("File renamed from '%s' to '%s'." % (source_path, destination_path))
    except FileNotFoundError:
        log_info("Error: Source file '%s' does not exist." % source_path)
    except OSError as error:
        log_info("Error renaming file: %s" % error)


def find_single_csv_in_directory(directory_path):
    try:
        if not os.path.isdir(directory_path):
            raise FileNotFoundError("Backup directory not found: %s" % directory_path)
        found = sorted(str(path) for path in Path(directory_path).glob("*.csv") if path.is_file())
        if len(found) != 1:
            raise ValueError("Expected exactly one CSV file in directory %s, found %d" % (directory_path, len(found)))
        return found[0]
    except Exception as error:
        log_error("Failed to find single CSV in directory: %s" % error)
        raise


# Errors and exit -----------------------------------------------------------

def handle_exception(e, context="operation"):
    message = "Error during %s: %s" % (context, e)
    log_error(message)
    if _debug_enabled():
        log_debug("Stack trace: %s" % traceback.format_exc())
    return message


def exit_with_error(message, exit_code=3):
    log_info(message)
    log_error(message)
    sys.exit(exit_code)


# Tables --------------------------------------------------------------------

def apply_string_filters(df, column_name, exclusion_list, case_sensitive=False):
    if not exclusion_list or column_name not in df.columns:
        return df
    try:
        cells = df[column_name].astype(object)
        excluded = None
        for text in exclusion_list:
            match = cells.str.contains(str(text), regex=False, case=case_sensitive, na=False)
            excluded = match if excluded is None else (excluded | match)
        count = int(excluded.sum())
        if count:
            log_info("Filtered %d rows based on %s exclusions" % (count, column_name))
        return df[~excluded]
    except Exception as error:
        log_error("Failed to apply filters to column '%s': %s" % (column_name, error))
        return df


def log_dataframe_info(df, description="DataFrame"):
    if df is None or not hasattr(df, "shape"):
        log_warning("%s is None or invalid" % description)
        return
    log_info("%s: %d rows, %d columns" % (description, df.shape[0], df.shape[1]))
    log_debug("%s columns: %s" % (description, list(df.columns)))
