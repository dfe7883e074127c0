import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import PelagrinWidgetLibrary 1.0

// The observation form: what was seen. Its values live in `form` (an observation
// form of the core); the controls show them and write back what the observer enters.
GridLayout {
    id: view

    property var form
    property var lists: entryConfiguration
    property var flags: entryConfiguration.optionalFieldsJson
    readonly property bool isEditing: form.isEditing
    property int fontSize: 12
    property int lpad: 10
    property int labelWidth: fontSize * 9 + 1
    readonly property int dropDownWidth: fontSize * 9
    readonly property int dropDownHeight: fontSize * 2.9
    readonly property int radioRowHeight: fontSize * 3

    property alias inshoreButton: inshoreButton
    property alias offshoreButton: offshoreButton
    property alias portButton: portButton
    property alias starboardButton: starboardButton
    property alias obsSideButtonGroupIO: obsSideButtonGroupIO
    property alias obsSideButtonGroupPS: obsSideButtonGroupPS
    property alias speciesInput: speciesInput
    property alias countInput: countInput
    property alias binInput: binInput
    property alias distanceInput: distanceInput
    property alias angleInput: angleInput
    property alias primaryBehaviorInput: primaryBehaviorInput
    property alias secondaryBehaviorInput: secondaryBehaviorInput
    property alias ageInput: ageInput
    property alias sexInput: sexInput
    property alias plumageInput: plumageInput
    property alias dateInput: dateInput
    property alias timeInput: timeInput
    property alias latInput: latInput
    property alias lonInput: lonInput
    property alias userSelectOneInput: userSelectOneInput
    property alias userSelectTwoInput: userSelectTwoInput
    property alias userTextInput: userTextInput
    property alias userNumericInput: userNumericInput
    property alias flockCheckBox: flockCheckBox
    property alias flockIdInput: flockIdInput
    property alias commentsInput: commentsInput

    function shown(key) { return flags !== undefined && flags[key] === true }
    // The entry showing `text`; `list.revision` makes the binding follow list changes.
    function indexIn(list, text) { return list.revision >= 0 ? list.find(text) : -1 }

    columns: 2
    columnSpacing: dropDownHeight
    rowSpacing: 4

    FormHeading { text: "Observation Fields"; fontSize: view.fontSize }

    // 1, 2: sides
    FieldLabel { text: "obs side-io"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("obs_side_io") }
    Row {
        visible: view.shown("obs_side_io")
        height: view.radioRowHeight
        ButtonGroup { id: obsSideButtonGroupIO }
        MyRadioButton {
            id: inshoreButton
            text: "Inshore"; scale: 0.70
            enabled: view.shown("obs_side_io")
            ButtonGroup.group: obsSideButtonGroupIO
            checked: view.form.obsSideIO === text
            onClicked: view.form.obsSideIO = text
            PelagrinTooltip { field: "obs_side_io" }
        }
        MyRadioButton {
            id: offshoreButton
            text: "Offshore"; scale: 0.70
            enabled: view.shown("obs_side_io")
            ButtonGroup.group: obsSideButtonGroupIO
            checked: view.form.obsSideIO === text
            onClicked: view.form.obsSideIO = text
        }
    }
    FieldLabel { text: "obs side-ps"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("obs_side_ps") }
    Row {
        visible: view.shown("obs_side_ps")
        height: view.radioRowHeight
        ButtonGroup { id: obsSideButtonGroupPS }
        MyRadioButton {
            id: portButton
            text: "Port"; scale: 0.70
            enabled: view.shown("obs_side_ps")
            ButtonGroup.group: obsSideButtonGroupPS
            checked: view.form.obsSidePS === text
            onClicked: view.form.obsSidePS = text
            PelagrinTooltip { field: "obs_side_ps" }
        }
        MyRadioButton {
            id: starboardButton
            text: "Starboard"; scale: 0.70
            enabled: view.shown("obs_side_ps")
            ButtonGroup.group: obsSideButtonGroupPS
            checked: view.form.obsSidePS === text
            onClicked: view.form.obsSidePS = text
        }
    }

    // 3: species, count, bin
    FieldLabel { text: "Species|Count|Bin"; labelWidth: view.labelWidth; lpad: view.lpad }
    Row {
        spacing: 4
        TinyTextField {
            id: speciesInput
            objectName: "speciesInput"
            fieldWidth: 85
            // The form names the species state by its day colour; the palette gives the
            // colour of the scheme shown.
            backgroundOverride: ({ "lightgreen": appPalette.fieldAcceptable,
                                   "pink": appPalette.fieldUnacceptable,
                                   "red": appPalette.fieldAlert })[view.form.speciesColor]
                                ?? appPalette.fieldUnacceptable
            text: view.form.species
            onTextEdited: view.form.species = text
            onEditingFinished: {
                if (!view.isEditing)
                    observationLifecycle.setLatLonTsComboBox()
                speciesValidator.validateSpeciesCodeFor(view.isEditing)
            }
            PelagrinTooltip { field: "species" }
        }
        TinyTextField {
            id: countInput
            objectName: "countInput"
            fieldWidth: view.fontSize * 4
            validator: IntValidator { bottom: 1; top: 10000 }
            text: view.form.count
            onTextEdited: view.form.count = text
            PelagrinTooltip { field: "count" }
        }
        OptionalSlot {
            shown: view.shown("bin"); placeholderWidth: view.dropDownWidth / 1.5
            MyComboBox {
                id: binInput
                objectName: "binInput"
                width: view.dropDownWidth / 1.5
                height: view.dropDownHeight
                model: view.lists.binList
                currentIndex: view.indexIn(view.lists.binList, view.form.bin)
                onActivated: index => view.form.bin = textAt(index)
                PelagrinTooltip { field: "bin" }
            }
        }
    }

    // 4: distance, angle
    FieldLabel {
        text: "Distance|Angle"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("distance") || view.shown("angle")
    }
    Row {
        spacing: 4
        visible: view.shown("distance") || view.shown("angle")
        OptionalSlot {
            shown: view.shown("distance"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: distanceInput
                validator: RegularExpressionValidator { regularExpression: /\d+/ }
                text: view.form.distance
                onTextEdited: view.form.distance = text
                PelagrinTooltip { text: (view.lists.helpFieldsJson["distance"] || "") + " " + (view.lists.helpFieldsJson["angle"] || "") }
            }
        }
        OptionalSlot {
            shown: view.shown("angle"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: angleInput
                validator: IntValidator { bottom: 0; top: 360 }
                text: view.form.angle
                onTextEdited: view.form.angle = text
                PelagrinTooltip { field: "angle" }
            }
        }
    }

    // 5, 6: behaviours
    FieldLabel { text: "Primary Behavior"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("behavior_primary") }
    MyComboBox {
        id: primaryBehaviorInput
        visible: view.shown("behavior_primary")
        Layout.preferredWidth: view.dropDownWidth * 2 + 6
        Layout.preferredHeight: view.dropDownHeight
        model: view.lists.primaryBehaviorList
        currentIndex: view.indexIn(view.lists.primaryBehaviorList, view.form.primaryBehavior)
        onActivated: index => view.form.primaryBehavior = textAt(index)
        PelagrinTooltip { field: "primaryBehavior" }
    }
    FieldLabel { text: "Secondary Behavior"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("behavior_secondary") }
    MyComboBox {
        id: secondaryBehaviorInput
        visible: view.shown("behavior_secondary")
        Layout.preferredWidth: view.dropDownWidth * 2 + 6
        Layout.preferredHeight: view.dropDownHeight
        model: view.lists.secondaryBehaviorList
        currentIndex: view.indexIn(view.lists.secondaryBehaviorList, view.form.secondaryBehavior)
        onActivated: index => view.form.secondaryBehavior = textAt(index)
        PelagrinTooltip { field: "secondaryBehavior" }
    }

    // 7: age, sex
    FieldLabel { text: "Age|Sex"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("age") || view.shown("sex") }
    Row {
        spacing: 6
        visible: view.shown("age") || view.shown("sex")
        OptionalSlot {
            shown: view.shown("age"); placeholderWidth: view.labelWidth
            MyComboBox {
                id: ageInput
                width: view.dropDownWidth; height: view.dropDownHeight
                model: view.lists.ageList
                currentIndex: view.indexIn(view.lists.ageList, view.form.age)
                onActivated: index => view.form.age = textAt(index)
                PelagrinTooltip { field: "age" }
            }
        }
        OptionalSlot {
            shown: view.shown("sex"); placeholderWidth: view.labelWidth
            MyComboBox {
                id: sexInput
                width: view.dropDownWidth; height: view.dropDownHeight
                model: view.lists.sexList
                currentIndex: view.indexIn(view.lists.sexList, view.form.sex)
                onActivated: index => view.form.sex = textAt(index)
                PelagrinTooltip { field: "sex" }
            }
        }
    }

    // 8: plumage
    FieldLabel { text: "Plumage"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("plumage") }
    MyComboBox {
        id: plumageInput
        visible: view.shown("plumage")
        Layout.preferredWidth: view.dropDownWidth
        Layout.preferredHeight: view.dropDownHeight
        model: view.lists.plumageList
        currentIndex: view.indexIn(view.lists.plumageList, view.form.plumage)
        onActivated: index => view.form.plumage = textAt(index)
        PelagrinTooltip { field: "plumage" }
    }

    // 9: date, time
    FieldLabel { text: "Date|Time"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("date") || view.shown("time") }
    Row {
        spacing: 4
        visible: view.shown("date") || view.shown("time")
        OptionalSlot {
            shown: view.shown("date"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: dateInput
                readOnly: true
                activeFocusOnPress: false
                font.pointSize: 8
                validator: RegularExpressionValidator { regularExpression: /\d{4}-\d{2}-\d{2}/ }
                text: view.form.date
                PelagrinTooltip { field: "date" }
            }
        }
        OptionalSlot {
            shown: view.shown("time"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: timeInput
                readOnly: true
                activeFocusOnPress: false
                font.pointSize: 8
                validator: RegularExpressionValidator { regularExpression: /\d{1,2}:\d{2}(:[\d.]{2,})?/ }
                text: view.form.time
                PelagrinTooltip { field: "time" }
            }
        }
    }

    // 10: position
    FieldLabel { text: "Lat|Lon"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("lat") || view.shown("lon") }
    Row {
        spacing: 4
        visible: view.shown("lat") || view.shown("lon")
        OptionalSlot {
            shown: view.shown("lat"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: latInput
                validator: RegularExpressionValidator { regularExpression: /\d{2}\.\d{2,}/ }
                text: view.form.lat
                onTextEdited: view.form.lat = text
                PelagrinTooltip { field: "lat" }
            }
        }
        OptionalSlot {
            shown: view.shown("lon"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: lonInput
                validator: RegularExpressionValidator { regularExpression: /[\d-]{4}\.\d{2,}/ }
                text: view.form.lon
                onTextEdited: view.form.lon = text
                PelagrinTooltip { field: "lon" }
            }
        }
    }

    // 11: user lists
    FieldLabel {
        text: "User selects"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("user_select_1") || view.shown("user_select_2")
        PelagrinTooltip { field: "user_select_1" }
    }
    Row {
        spacing: 6
        visible: view.shown("user_select_1") || view.shown("user_select_2")
        OptionalSlot {
            shown: view.shown("user_select_1"); placeholderWidth: view.labelWidth
            MyComboBox {
                id: userSelectOneInput
                width: view.dropDownWidth; height: view.dropDownHeight
                model: view.lists.userSelectOneList
                currentIndex: view.indexIn(view.lists.userSelectOneList, view.form.userSelectOne)
                onActivated: index => view.form.userSelectOne = textAt(index)
                PelagrinTooltip { field: "user_select_1" }
            }
        }
        OptionalSlot {
            shown: view.shown("user_select_2"); placeholderWidth: view.labelWidth
            MyComboBox {
                id: userSelectTwoInput
                width: view.dropDownWidth; height: view.dropDownHeight
                model: view.lists.userSelectTwoList
                currentIndex: view.indexIn(view.lists.userSelectTwoList, view.form.userSelectTwo)
                onActivated: index => view.form.userSelectTwo = textAt(index)
                PelagrinTooltip { field: "user_select_2" }
            }
        }
    }

    // 12: user text and number
    FieldLabel {
        text: "User text|numeric"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("user_text") || view.shown("user_numeric")
    }
    Row {
        spacing: 4
        visible: view.shown("user_text") || view.shown("user_numeric")
        OptionalSlot {
            shown: view.shown("user_text"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: userTextInput
                validator: RegularExpressionValidator { regularExpression: /[^,]+/ }
                text: view.form.userText
                onTextEdited: view.form.userText = text
                PelagrinTooltip { field: "user_text" }
            }
        }
        OptionalSlot {
            shown: view.shown("user_numeric"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: userNumericInput
                validator: RegularExpressionValidator { regularExpression: /[\d.\-]+/ }
                text: view.form.userNumeric
                onTextEdited: view.form.userNumeric = text
                PelagrinTooltip { field: "user_numeric" }
            }
        }
    }

    // 13: flock
    CheckBox {
        id: flockCheckBox
        text: "Flock"
        visible: view.shown("flock_id")
        leftPadding: view.lpad
        checked: view.form.flockChecked
        onToggled: view.form.flockChecked = checked
        PelagrinTooltip { text: "Check to group with the previous flock." }
    }
    Row {
        spacing: 4
        visible: view.shown("flock_id")
        Text { text: "Flock ID"; color: appPalette.text; anchors.verticalCenter: parent.verticalCenter }
        // Wide enough for a whole flock id made from a date and time.
        TextMetrics { id: flockIdMetrics; font: flockIdInput.font; text: "0000-00-00_00:00:00" }
        TinyTextField {
            id: flockIdInput
            objectName: "flockIdInput"
            fieldWidth: Math.ceil(flockIdMetrics.advanceWidth) + leftPadding + rightPadding + 4
            backgroundOverride: appPalette.fieldUnacceptable
            text: view.form.flockId
            onTextEdited: view.form.flockId = text
            PelagrinTooltip { field: "flock_id" }
        }
    }

    // 14: comments
    FieldLabel { text: "Comments"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("comments") }
    TextArea {
        id: commentsInput
        objectName: "commentsInput"
        visible: view.shown("comments")
        implicitWidth: view.fontSize * 18
        implicitHeight: view.fontSize * 9
        wrapMode: TextEdit.Wrap
        background: Rectangle {
            color: appPalette.fieldBackground
            border.color: commentsInput.activeFocus ? appPalette.focusBorder : appPalette.fieldBorder
        }
        color: appPalette.fieldText
        text: view.form.comments
        onTextChanged: if (text !== view.form.comments) view.form.comments = text
        PelagrinTooltip { field: "comments" }

        function finish(message) {
            diagnosticLog.logger("DEBUG", message)
            if (!view.isEditing)
                observationLifecycle.submitObs()
            commentsInput.focus = false
            hotkeyEngine.setHotkeyMode()
        }
        Keys.onTabPressed: event => { event.accepted = true; commentsInput.focus = false }
        Keys.onEscapePressed: commentsInput.focus = false
        Keys.onReturnPressed: event => {
            event.accepted = true
            finish("UserFields commentsInput onReturnPressed, submitObs")
        }
        Keys.onEnterPressed: event => {
            event.accepted = true
            finish("UserFields commentsInput onEnterPressed, submitObs")
        }
    }
}
