/* The common path of devid_to_fdn and devid_to_resdn in C: an int in range
 * is written by the C library without a ctypes call. Everything else (the
 * first use, the trace sink into logging, a value that needs checking, a
 * failure, keywords) goes to the package's Python function of the same name,
 * the fallback, which raises what the package raises.
 *
 * The module links no library: the package hands it the address of each C
 * function from the library it loaded with ctypes, so the process has one
 * copy of the library, found by the package's own rules. It is built for the
 * stable ABI and loads into any CPython from 3.10 on. */

#define PY_SSIZE_T_CLEAN
#define Py_LIMITED_API 0x030A0000
#include <Python.h>

#include <stddef.h>
#include <stdint.h>

#include "ProductResourceIDConvertC.h"

/* pridc_devid_to_fdn and pridc_devid_to_resdn, as the package hands them. */
typedef int(PRIDC_CALL* DevIdToDn)(uint32_t device_id, char* buffer, size_t size, size_t* length);

/* One accelerated function: the C function it calls, the Python function it
 * hands the rest to, and the method table entry that makes it (its name and
 * docstring are the fallback's, given at run time). */
typedef struct {
  DevIdToDn convert;
  PyObject* fallback;
  PyMethodDef method;
  PyObject* doc;
} Accelerated;

static PyObject* devid_to_fdn(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames);
static PyObject* devid_to_resdn(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames);

/* The methods' types are cast as CPython's own tables cast them. */
static Accelerated accelerated_fdn = {
    .method = {"devid_to_fdn", (PyCFunction)(void (*)(void))devid_to_fdn,
               METH_FASTCALL | METH_KEYWORDS, NULL},
};
static Accelerated accelerated_resdn = {
    .method = {"devid_to_resdn", (PyCFunction)(void (*)(void))devid_to_resdn,
               METH_FASTCALL | METH_KEYWORDS, NULL},
};

/* The package's dict of exceptions that its callbacks kept for a call into
 * the library; while it holds one, calls take the fallback, which raises it. */
static PyObject* pending;

/* The fast path is open while the converter is known to be made (a call of
 * the fallback has succeeded) and the package's gate is open (its first use
 * recorded, no trace sink into logging). Both change with the GIL held. */
static int converter_made;
static int gate_open;

static PyObject* call_fallback(const Accelerated* function, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  /* The limited API of 3.10 has no vectorcall: the arguments go back into a
   * tuple and a dict. */
  PyObject* positional = PyTuple_New(nargs);
  if (positional == NULL) return NULL;
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    Py_INCREF(args[i]);
    PyTuple_SetItem(positional, i, args[i]);
  }
  PyObject* keywords = NULL;
  if (kwnames != NULL) {
    keywords = PyDict_New();
    const Py_ssize_t count = keywords == NULL ? 0 : PyTuple_Size(kwnames);
    for (Py_ssize_t i = 0; i < count; ++i) {
      if (PyDict_SetItem(keywords, PyTuple_GetItem(kwnames, i), args[nargs + i]) < 0) {
        Py_CLEAR(keywords);
        break;
      }
    }
    if (keywords == NULL) {
      Py_DECREF(positional);
      return NULL;
    }
  }
  PyObject* result = PyObject_Call(function->fallback, positional, keywords);
  Py_DECREF(positional);
  Py_XDECREF(keywords);
  /* A call that succeeded has made the converter, if no call had before. */
  if (result != NULL) converter_made = 1;
  return result;
}

static PyObject* convert(const Accelerated* function, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) {
  if (converter_made && gate_open && nargs == 1 && kwnames == NULL && PyLong_CheckExact(args[0]) &&
      pending != NULL && PyDict_Size(pending) == 0) {
    const unsigned long long value = PyLong_AsUnsignedLongLong(args[0]);
    if (value <= UINT32_MAX) {
      /* The longest DN of a device ID ("NE=-2147483648") and its NUL. */
      char dn[PRIDC_DEVID_DN_MAX + 1];
      size_t length = 0;
      /* As ctypes calls it, without the GIL: other threads run meanwhile as
       * they do around a ctypes call, and should the call have to make the
       * converter again, it never holds the GIL while it waits for a thread
       * that runs a Python settings function. */
      PyThreadState* const state = PyEval_SaveThread();
      const int status = function->convert((uint32_t)value, dn, sizeof dn, &length);
      PyEval_RestoreThread(state);
      if (status == PRIDC_OK) return PyUnicode_FromStringAndSize(dn, (Py_ssize_t)length);
    } else if (PyErr_Occurred() != NULL) {
      /* Negative or past 64 bits: the fallback raises the package's error. */
      PyErr_Clear();
    }
  }
  return call_fallback(function, args, nargs, kwnames);
}

static PyObject* devid_to_fdn(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) {
  (void)self;
  return convert(&accelerated_fdn, args, nargs, kwnames);
}

static PyObject* devid_to_resdn(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) {
  (void)self;
  return convert(&accelerated_resdn, args, nargs, kwnames);
}

/* accelerate(fallback, address, doc, module): the accelerated function of
 * the fallback's name, calling the C function at `address`, with the
 * docstring `doc`, and the name of the module that exports it, where pickle
 * finds it by that name. */
static PyObject* accelerate(PyObject* module, PyObject* args) {
  PyObject* fallback = NULL;
  PyObject* address = NULL;
  PyObject* doc = NULL;
  PyObject* module_name = NULL;
  if (!PyArg_ParseTuple(args, "OOUU:accelerate", &fallback, &address, &doc, &module_name)) {
    return NULL;
  }
  PyObject* name = PyObject_GetAttrString(fallback, "__name__");
  if (name == NULL) return NULL;
  Accelerated* function = NULL;
  if (PyUnicode_CompareWithASCIIString(name, "devid_to_fdn") == 0) {
    function = &accelerated_fdn;
  } else if (PyUnicode_CompareWithASCIIString(name, "devid_to_resdn") == 0) {
    function = &accelerated_resdn;
  }
  Py_DECREF(name);
  if (function == NULL) {
    PyErr_SetString(PyExc_ValueError, "no accelerated function of that name");
    return NULL;
  }
  if (function->fallback != NULL) {
    PyErr_SetString(PyExc_RuntimeError, "the function is accelerated already");
    return NULL;
  }
  void* pointer = PyLong_AsVoidPtr(address);
  if (pointer == NULL) {
    if (PyErr_Occurred() == NULL) PyErr_SetString(PyExc_ValueError, "the address is NULL");
    return NULL;
  }
  /* The method entry and the text of its docstring live as long as the
   * process: the function object reads both from them. */
  const char* const text = PyUnicode_AsUTF8AndSize(doc, NULL);
  if (text == NULL) return NULL;
  /* A function of the library, at the address ctypes gives as an integer:
   * C leaves the conversion to a function pointer to the platform, and POSIX
   * defines it (dlsym returns functions as void*). */
  function->convert = (DevIdToDn)(uintptr_t)pointer; /* NOLINT(performance-no-int-to-ptr) */
  function->method.ml_doc = text;
  PyObject* made = PyCFunction_NewEx(&function->method, module, module_name);
  if (made == NULL) return NULL;
  Py_INCREF(fallback);
  function->fallback = fallback;
  Py_INCREF(doc);
  function->doc = doc;
  return made;
}

/* watch(pending): the dict of the callbacks' kept exceptions. */
static PyObject* watch(PyObject* module, PyObject* dict) {
  (void)module;
  if (!PyDict_Check(dict)) {
    PyErr_SetString(PyExc_TypeError, "watch() takes a dict");
    return NULL;
  }
  Py_INCREF(dict);
  PyObject* previous = pending;
  pending = dict;
  Py_XDECREF(previous);
  Py_RETURN_NONE;
}

/* set_gate_open(open): whether the package's gate lets calls through as they are. */
static PyObject* set_gate_open(PyObject* module, PyObject* open) {
  (void)module;
  const int is_open = PyObject_IsTrue(open);
  if (is_open < 0) return NULL;
  gate_open = is_open;
  Py_RETURN_NONE;
}

/* fast_path(): whether an int in range is converted here now. */
static PyObject* fast_path(PyObject* module, PyObject* unused) {
  (void)module;
  (void)unused;
  return PyBool_FromLong(converter_made && gate_open && pending != NULL);
}

static PyMethodDef module_methods[] = {
    {"accelerate", accelerate, METH_VARARGS,
     "accelerate(fallback, address, doc, module)\n--\n\n"
     "The accelerated function of the fallback's name, calling the C function at address, "
     "exported by module."},
    {"watch", watch, METH_O,
     "watch(pending, /)\n--\n\nThe dict of exceptions kept for calls into the library."},
    {"set_gate_open", set_gate_open, METH_O,
     "set_gate_open(open, /)\n--\n\nWhether calls may pass the package's gate as they are."},
    {"fast_path", fast_path, METH_NOARGS,
     "fast_path()\n--\n\nWhether an int in range is converted without the fallback now."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "_speedups",
    "The common path of the device-ID conversions in C.",
    -1,
    module_methods,
    NULL,
    NULL,
    NULL,
    NULL,
};

PyMODINIT_FUNC PyInit__speedups(void);

PyMODINIT_FUNC PyInit__speedups(void) { return PyModule_Create(&module_definition); }
