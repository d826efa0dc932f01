'use strict';

// A stand-in for the parts of Obsidian's `obsidian` module that the plugin uses, recording what
// the plugin registers and shows so that tests can drive and check it.

class Notice {
  constructor(message) {
    this.message = String(message);
    Notice.shown.push(this.message);
  }
}
Notice.shown = [];

class MarkdownView {
  // `mode` is 'source' (editing, live preview included) or 'preview' (reading view).
  constructor({ text = '', selection = '', mode = 'source' } = {}) {
    this.text = text;
    this.mode = mode;
    this.editor = {
      getSelection: () => selection,
      getValue: () => text,
    };
  }

  getViewData() {
    return this.text;
  }

  getMode() {
    return this.mode;
  }
}

class Plugin {
  constructor(app, manifest) {
    this.app = app;
    this.manifest = manifest;
    this.commands = [];
    this.ribbonIcons = [];
  }

  addCommand(command) {
    this.commands.push(command);
    return command;
  }

  addRibbonIcon(icon, title, callback) {
    const element = { icon, title, callback };
    this.ribbonIcons.push(element);
    return element;
  }
}

// An app whose active view is `view` (or none).
function createApp(view = null) {
  return {
    workspace: {
      getActiveViewOfType(type) {
        return view instanceof type ? view : null;
      },
    },
  };
}

module.exports = { MarkdownView, Notice, Plugin, createApp };
